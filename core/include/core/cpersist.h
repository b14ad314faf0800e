// A map bound to a settings file: read on first use, written back (with the header) when the
// persistent map goes. The file lives in the program's folder, or in the per-user settings
// folder ($XDG_CONFIG_HOME/quillory/, default ~/.config/quillory/) when the program's folder
// cannot be written.
#pragma once

#include <string>

#include "core/cmap.h"
#include "core/cref.h"

class cPersistentMap {
public:
    cPersistentMap(const char* name, bool comments);
    // Copies share the map; each writes the file when it goes.
    cPersistentMap(const cPersistentMap& other) = default;
    cPersistentMap& operator=(const cPersistentMap& other) = default;
    virtual ~cPersistentMap();

    // The map; the file is read on the first call.
    cMapObj& busmap();
    // Writes the map now, where it was read: true when it was not, or when it was written;
    // otherwise false with refusal naming the file and the reason (another user's link on
    // the way named).
    bool save(std::string& refusal);
    // Lets go of the map unwritten: the file stays as it is when the map goes.
    void drop() { map_ = nullptr; }
    // The name given, or the full path once the map is loaded.
    const std::string& filename() const { return filename_; }

    // The folder for the settings files, with a trailing '/': program_dir when it can be
    // written, else the per-user settings folder.
    static std::string settings_folder(const std::string& program_dir);

private:
    std::string filename_;
    cRef<cMapObj> map_;
    bool comments_;
};
