/*
 * Records an open for a later spawn: the child, not this call, opens name as descriptor 0.
 */
#include <fcntl.h>
#include <spawn.h>

int form_addopen(posix_spawn_file_actions_t* a, const char* name) {
    return posix_spawn_file_actions_addopen(a, 0, name, O_RDONLY, 0);  // want: posix_spawn_file_actions_addopen
}
