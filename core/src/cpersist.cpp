/*
 * Keeps a map of settings in a file: busmap() reads it on first use, and save(), also run by the
 * destructor, writes it back. A relative file name is resolved on that first use, to the program's
 * folder if it can be written to and otherwise to the user's settings folder.
 */
#include "core/cpersist.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/cattrfile.h"
#include "core/ctype.h"
#include "platform/fileops.h"
#include "platform/heldfolder.h"
#include "platform/linktrust.h"
#include "platform/process.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"

std::string cPersistentMap::settings_folder(const std::string& program_dir) {
    if (!program_dir.empty() && platform::access_at(program_dir, W_OK) == 0)
        return program_dir + "/";
    std::string user = platform::user_settings_dir();
    return user.empty() ? program_dir + "/" : user + "/";
}

cPersistentMap::cPersistentMap(const char* name, bool comments)
    : filename_(name ? name : ""), comments_(comments) {}

cPersistentMap::~cPersistentMap() {
    std::string refusal;
    save(refusal);
    map_ = nullptr;
}

bool cPersistentMap::save(std::string& refusal) {
    // A map that was never asked for is not written, so an unread file is not replaced by an empty
    // one.
    if (filename_.empty() || !map_)
        return true;
    struct stat st;
    // An own file without write permission for its owner gets it before the save: mode 0444
    // becomes 0644.
    if (platform::stat_at(filename_, st) == 0 && platform::own_file(st.st_uid) &&
        !(st.st_mode & S_IWUSR))
        platform::chmod_at(filename_, (st.st_mode & 07777) | S_IWUSR);
    return write_settings_file(*map_, filename_, true, true, "settings", refusal);
}

cMapObj& cPersistentMap::busmap() {
    if (map_)
        return *map_;
    if (!filename_.empty() && filename_[0] != '/')
        filename_ = settings_folder(platform::program_dir()) + filename_;
    cRef<cObj> read;
    {
        std::ifstream f;
        cAttrScan scan(f, false);
        scan.return_com(comments_);
        if (scan.openfile(filename_.c_str(), true))
            scan.scan_obj(read, nullptr);
    }
    // A file that is missing or holds something other than a map gives an empty map.
    if (read && read->type_ptr() == &cat::type_map())
        map_ = cRef<cMapObj>(static_cast<cMapObj&>(*read));
    else
        map_ = cRef<cMapObj>(new cMapObj);
    return *map_;
}
