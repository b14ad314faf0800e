// What a stop signal means: the first asks for a break; the same one again within the grace
// time (a closed terminal's two hangups) is the same request; another signal, or the same one
// after the grace time, is the user's new request to end at once.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/stopsignal.h"

namespace {

using platform::StopRequest;

TEST(StopSignal, OneHangupIsOneBreakAndANewRequestEndsAtOnce) {
    struct Case {
        int first, second;
        bool after_grace;
        StopRequest want;
    };
    const Case cases[] = {
        {SIGHUP, SIGHUP, false, StopRequest::repeat},
        {SIGINT, SIGINT, false, StopRequest::repeat},
        {SIGHUP, SIGTERM, false, StopRequest::now},
        {SIGHUP, SIGINT, false, StopRequest::now},
        {SIGINT, SIGTERM, false, StopRequest::now},
        {SIGHUP, SIGHUP, true, StopRequest::now},
        {SIGINT, SIGINT, true, StopRequest::now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) +
                     (c.after_grace ? " later" : ""));
        platform::reset_stop_requests();
        EXPECT_EQ(platform::stop_request(c.first), StopRequest::first);
        if (c.after_grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(platform::stop_grace_ms + 50));
        EXPECT_EQ(platform::stop_request(c.second), c.want);
    }
    platform::reset_stop_requests();
}

}  // namespace
