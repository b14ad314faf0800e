/*
 * Each function here is a fixed stub: no event is opened or signalled and no message is posted.
 */
#include "platform/watchdog.h"

namespace platform {

std::string startup_title() { return std::string(); }

void* open_named_event(const char*) { return nullptr; }

void set_named_event(void*) {}

void close_named_event(void*) {}

bool post_thread_message(unsigned long, unsigned int, unsigned int, long) { return false; }

}  // namespace platform
