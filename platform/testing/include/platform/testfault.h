// The write fault of test builds: QL_TEST_WRITE_FAULT in the environment holds paths
// separated by ':'; every file written through the platform layer at or below one of them
// fails as on a full disk. Only test programs link it (with their symbols exported, so that
// the platform layer finds it); a shipped program has no such fault.
#pragma once

#include <string>

namespace platform::testing {

// Whether path lies at or below one of the ':'-separated paths of list.
bool write_fault_listed(const std::string& list, const std::string& path);

}  // namespace platform::testing

extern "C" bool ql_test_write_fault(const char* path);

// The hold: QL_TEST_WRITE_HOLD holds paths as QL_TEST_WRITE_FAULT does; while the file that
// QL_TEST_WRITE_GATE names exists (a few minutes at most), an existing file at or below one
// of them waits where the platform layer asks: a file that replaces it waits under its
// temporary name before it is written, the clearing waits before it removes it, the reader
// before it reads it as a source. Once a wait begins, the file named as the gate with
// ".held" added exists. The tests that end a run from outside end it there, however quick
// the phase has become; a first output in the same run, which replaces nothing, goes
// through, unless QL_TEST_WRITE_HOLD_NEW is set: then a new file waits as well, and so
// does the look at an output's folder after its last page ("<folder>/.").
extern "C" void ql_test_hold(const char* path);

// The end's pause: while the file that QL_TEST_END_GATE names exists (a few minutes at most),
// the clean-up of an end at once waits after it emptied a private folder of temporary files,
// before it removes the folder; once it waits, the gate's name with ".held" added exists.
// A test makes a file there meanwhile, as a thread of the run would.
extern "C" void ql_test_end_pause();

// The lock fault: QL_TEST_LOCK_FAULT names an errno (ENOLCK, EINVAL, EOPNOTSUPP, EWOULDBLOCK,
// EIO, or a number) with which every lock of an output folder fails; 0 for none.
extern "C" int ql_test_lock_fault();

// The resolve fault: QL_TEST_RESOLVE_FAULT names the errno (ENOSYS, EPERM, or a number) with
// which the kernel's checked lookup is refused, as by an old kernel or a seccomp filter: the
// part-by-part walk then does the checking. 0 for none.
extern "C" int ql_test_resolve_fault();
