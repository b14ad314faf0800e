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
#include "platform/process.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"

namespace {

// The folders on the way to path, made private when missing.
void make_folders(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        platform::make_folders(path.substr(0, slash), 0700);
}

}  // namespace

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
    if (filename_.empty() || !map_)
        return true;
    struct stat st;
    if (platform::stat_at(filename_, st) == 0 && !(st.st_mode & S_IWUSR))
        platform::chmod_at(filename_, (st.st_mode & 07777) | S_IWUSR);
    make_folders(filename_);
    errno = 0;
    bool placed = false;
    if (write2file(*map_, filename_.c_str(), true, &placed) || placed)
        return true;
    refusal = "Could not write the settings file '" + filename_ +
              "': " + platform::read_error_text(errno != 0 ? errno : EIO) + ".";
    return false;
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
    if (read && read->type_ptr() == &cat::type_map())
        map_ = cRef<cMapObj>(static_cast<cMapObj&>(*read));
    else
        map_ = cRef<cMapObj>(new cMapObj);
    return *map_;
}
