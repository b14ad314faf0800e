// Stand-ins for what the watchdog link uses of the platform: the start-up information of the
// process, named events and thread messages. None of them exists here.
#pragma once

#include <string>

namespace platform {

// The window title that the starting process gave this one; always empty here.
std::string startup_title();
// A named event opened for setting; null here, as there are no named events.
void* open_named_event(const char* name);
void set_named_event(void* event);
void close_named_event(void* event);
// Posts a message to a thread's queue; false here, as there are no thread queues.
bool post_thread_message(unsigned long thread, unsigned int msg, unsigned int wparam,
                         long lparam);

}  // namespace platform
