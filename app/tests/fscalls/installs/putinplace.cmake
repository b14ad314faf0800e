# Run by installing: puts in place what no install rule names.
file(COPY "${CMAKE_CURRENT_LIST_DIR}/madetool.c" DESTINATION "${CMAKE_INSTALL_PREFIX}/share")
