// Whose a file is, as a user namespace lets it be told: the one decision on ids a test gives,
// and, in a namespace where the user's own id is the overflow id, every check that needs an
// owner refuses with that reason while a file the run makes itself is still written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "folders.h"
#include "otheruser.h"
#include "platform/fileops.h"
#include "platform/guardedfolder.h"
#include "platform/linktrust.h"
#include "platform/outputdir.h"
#include "platform/replacefile.h"
#include "platform/tempfile.h"
#include "platform/textfile.h"
#include "platform/walk.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Owner;
using platform::OwnerIds;

OwnerIds ids(uid_t user, uid_t overflow, bool all_mapped, bool root_mapped) {
    OwnerIds i;
    i.user = user;
    i.group = user;
    i.overflow_user = overflow;
    i.overflow_group = overflow;
    i.all_mapped = all_mapped;
    i.root_mapped = root_mapped;
    return i;
}

const char* name(Owner o) {
    switch (o) {
    case Owner::user: return "user";
    case Owner::root: return "root";
    case Owner::unmapped: return "unmapped";
    case Owner::other: return "other";
    case Owner::untold: return "untold";
    }
    return "?";
}

// Each place a process may run in, and who the owners 0, the user, 65534 and 1234 are there.
TEST(Owners, OneDecisionTellsEachOwner) {
    struct Case {
        const char* where;
        OwnerIds ids;
        uid_t owner;
        Owner want;
    };
    const OwnerIds host = ids(1000, 65534, true, true);
    // The account nobody on the host: its files are its own, told as any user's.
    const OwnerIds nobody = ids(65534, 65534, true, true);
    // unshare -Ur as a user, and nested twice: the host's root is not mapped.
    const OwnerIds as_root = ids(0, 65534, false, false);
    // unshare -Ur as root: the user's own id mapped to 0 is the host's root.
    const OwnerIds root_as_root = ids(0, 65534, false, true);
    // unshare -U --map-user=65534, by a user (the host's root unmapped) or by root (the host's
    // root is the user).
    const OwnerIds as_overflow = ids(65534, 65534, false, false);
    const OwnerIds root_as_overflow = ids(65534, 65534, false, true);
    // A kernel whose overflow id is another.
    const OwnerIds other_overflow = ids(4000, 4000, false, false);
    const Case cases[] = {
        {"host", host, 1000, Owner::user},
        {"host", host, 0, Owner::root},
        {"host", host, 65534, Owner::other},
        {"host", host, 1234, Owner::other},
        {"host, as nobody", nobody, 65534, Owner::user},
        {"host, as nobody", nobody, 0, Owner::root},
        {"unshare -Ur", as_root, 0, Owner::user},
        {"unshare -Ur", as_root, 65534, Owner::unmapped},
        {"unshare -Ur", as_root, 1234, Owner::other},
        {"unshare -Ur as root", root_as_root, 0, Owner::user},
        {"unshare -Ur as root", root_as_root, 65534, Owner::other},
        {"--map-user=65534", as_overflow, 65534, Owner::untold},
        {"--map-user=65534", as_overflow, 0, Owner::root},
        {"--map-user=65534", as_overflow, 1234, Owner::other},
        {"--map-user=65534 as root", root_as_overflow, 65534, Owner::untold},
        {"overflow id 4000", other_overflow, 4000, Owner::untold},
        {"overflow id 4000", other_overflow, 65534, Owner::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ", owner " + std::to_string(c.owner));
        EXPECT_STREQ(name(platform::owner_of(c.owner, c.ids)), name(c.want));
    }
    EXPECT_FALSE(platform::owners_untold(host));
    EXPECT_FALSE(platform::owners_untold(nobody));
    EXPECT_FALSE(platform::owners_untold(as_root));
    EXPECT_TRUE(platform::owners_untold(as_overflow));
    EXPECT_TRUE(platform::owners_untold(other_overflow));
    // A group is told the same way.
    EXPECT_TRUE(platform::own_group(1000, host));
    EXPECT_FALSE(platform::own_group(1001, host));
    EXPECT_TRUE(platform::own_group(65534, nobody));
    EXPECT_FALSE(platform::own_group(65534, as_overflow));
}

// What the host answers for itself: every id mapped, and its root its own.
TEST(Owners, TheHostMapsEveryId) {
    const OwnerIds here = platform::running_ids();
    std::string map = testsupport::read_file("/proc/self/uid_map");
    if (map.find("4294967295") == std::string::npos)
        GTEST_SKIP() << "the tests run in a user namespace: " << map;
    EXPECT_TRUE(here.all_mapped);
    EXPECT_EQ(here.overflow_user, testsupport::overflow_id("uid"));
    EXPECT_FALSE(platform::owners_untold());
    EXPECT_TRUE(platform::own_file(::geteuid()));
    EXPECT_EQ(platform::owner_of(0), ::geteuid() == 0 ? Owner::user : Owner::root);
}

// Inside unshare -U --map-user=65534 the user's own files, root's and another user's all
// show the overflow id: the guarded walk, the temporary folder, a link (the user's own),
// an existing file to write or to read in the held folder, the output folder: each refuses
// and says why. A new file, which needs no owner, is still made.
TEST(Owners, WhereTheUsersIdIsTheOverflowIdNoOwnerIsTakenForTheUsers) {
    testsupport::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string notes = dir.write("own/notes.txt", "old\n");
    fs::create_directory_symlink(dir.file("own"), dir.file("link"));
    const bool root = ::geteuid() == 0;
    if (root) {
        dir.write("theirs/notes.txt", "theirs\n");
        fs::create_directory_symlink(dir.file("theirs"), dir.file("their-link"));
        testsupport::give_tree(dir.file("theirs"), testsupport::unmapped_uid);
        ASSERT_EQ(::lchown(dir.file("their-link").c_str(), testsupport::unmapped_uid,
                           testsupport::unmapped_uid), 0);
    }
    const std::string said = testsupport::in_namespace_as_overflow([&] {
        std::string wrong;
        const auto expect = [&](bool ok, const std::string& what) {
            if (!ok)
                wrong += what + "\n";
        };
        const std::string why = "you run as uid " + std::to_string(::geteuid()) +
                                ", the overflow id of this user namespace";
        struct stat st {};
        expect(::stat(notes.c_str(), &st) == 0, "notes.txt cannot be seen");
        expect(platform::owners_untold(), "owners are told");
        expect(platform::owner_of(st.st_uid) == Owner::untold, "the user's file is told");
        expect(!platform::own_file(st.st_uid), "the user's file is taken as the user's");

        platform::GuardStop guard;
        const int fd = platform::open_guarded_folder(dir.file("own"), guard);
        expect(fd < 0 && guard.why == platform::GuardStop::Why::untold && guard.error == EPERM,
               "the guard stopped as " + std::to_string(static_cast<int>(guard.why)) + " at '" +
                   guard.at + "'");
        if (fd >= 0)
            ::close(fd);
        const platform::TempFolderStop temp =
            platform::check_temp_folder(dir.file("own"), dir.file("out"));
        expect(temp.what == platform::TempFolderStop::What::unreachable &&
                   temp.guard.why == platform::GuardStop::Why::untold,
               "the temporary folder was taken");

        // The user's own link, and another user's: never followed.
        for (const std::string& link : {dir.file("link"), dir.file("their-link")}) {
            if (!root && link == dir.file("their-link"))
                continue;
            std::string text;
            const int err = platform::read_regular_file((link + "/notes.txt").c_str(), text);
            const std::string refusal = platform::refusal_text(EPERM);
            expect(err == EPERM && refusal.rfind("'" + link + "' is a symbolic link whose owner "
                                                 "cannot be told (" + why, 0) == 0,
                   link + ": " + std::strerror(err) + ": " + refusal);
        }

        // An existing file is not written over; a new one is made.
        const bool replaced = platform::replace_file(notes, "new\n", platform::Links::replace);
        const std::string refusal = platform::refusal_text(EPERM);
        expect(!replaced && refusal.rfind("'" + notes + "' is a file whose owner cannot be "
                                          "told (" + why, 0) == 0,
               "notes.txt: " + refusal);
        expect(platform::replace_file(dir.file("own/made.txt"), "made\n",
                                      platform::Links::replace),
               std::string("a new file was not made: ") + std::strerror(errno));

        // The output folder, its owner untold.
        platform::OutputDir out;
        platform::OutputDir::Reached how;
        platform::OutputDir::State state = platform::OutputDir::State::empty;
        expect(out.open_from(dir.file("own"), "", false, how) && out.state(state) &&
                   state == platform::OutputDir::State::untold_owner,
               "the output folder's state: " + std::to_string(static_cast<int>(state)));
        return wrong;
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
    EXPECT_EQ(testsupport::read_file(notes), "old\n");
    EXPECT_EQ(testsupport::read_file(dir.file("own/made.txt")), "made\n");
}

// A user namespace nested in one that does not map the host's root (unshare -Ur twice, as a
// user) maps its root to the outer namespace's root, which is not the host's: the host's
// root there shows the overflow id as it does one level up, and is told as unmapped, not as
// another user. Root's / leads on to the user's own folder, and is refused as the folder
// itself with that reason.
TEST(Owners, ANestedNamespaceTellsTheHostsRootUnmapped) {
    testsupport::TempDir dir;
    fs::create_directories(dir.file("own"));
    ASSERT_EQ(::chmod(dir.file("own").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    if (::geteuid() == 0) {
        for (const std::string& f : {dir.path(), dir.file("own")})
            ASSERT_EQ(::chown(f.c_str(), testsupport::namespace_root_uid,
                              testsupport::namespace_root_uid), 0);
    }
    const std::string said = testsupport::in_namespace_without_root([&] {
        if (const std::string why = testsupport::enter_user_namespace(0, 0); !why.empty())
            return "skip: no nested namespace: " + why;
        std::string wrong;
        const platform::OwnerIds here = platform::running_ids();
        if (here.all_mapped || here.root_mapped)
            wrong += "the host's root is taken for mapped\n";
        struct stat st {};
        if (::stat("/", &st) != 0 || platform::owner_of(st.st_uid) != Owner::unmapped)
            wrong += "/ is not told as unmapped (uid " + std::to_string(st.st_uid) + ")\n";
        platform::GuardStop why;
        int fd = platform::open_guarded_folder(dir.file("own"), why);
        if (fd < 0)
            wrong += "the user's own folder was refused at '" + why.at + "'\n";
        else
            ::close(fd);
        fd = platform::open_guarded_folder("/", why);
        if (fd >= 0 || why.why != platform::GuardStop::Why::unmapped)
            wrong += "/ was stopped as " + std::to_string(static_cast<int>(why.why)) + "\n";
        if (fd >= 0)
            ::close(fd);
        return wrong;
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
}

}  // namespace
