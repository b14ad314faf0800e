#include <QGuiApplication>
#include <QLibrary>

// A function looked up by its name through Qt's own resolvers: any of them reaches the C
// library's functions by name, past the list.
QFunctionPointer qt_linux_find_symbol_sys(const char* symbol);

int form_resolvers(const char* name) {
    auto gone = reinterpret_cast<int (*)(const char*)>(qt_linux_find_symbol_sys("unlink"));  // want: qt_linux_find_symbol_sys
    auto again = reinterpret_cast<int (*)(const char*)>(QLibrary::resolve("libc.so.6", "unlink"));  // want: QLibrary::resolve
    auto third = reinterpret_cast<int (*)(const char*)>(QGuiApplication::platformFunction("unlink"));  // want: QGuiApplication::platformFunction
    return gone(name) + again(name) + third(name);
}
