#include "cwin/menuhandler.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "core/ctrace.h"
#include "core/cundo.h"
#include "cwin/modal.h"
#include "cwin/timer.h"
#include "cwin/toolbar.h"
#include "cwin/window.h"
#include "platform/usersettings.h"

namespace {

int next_id = kMenuIdFirst;
std::vector<int> released_ids;
// Ids that more than one handler holds through a shared tool-bar button: the count of the
// further holders. Such an id goes back to the pool only with its last holder.
std::map<int, int> shared_ids;
constexpr std::size_t kReleasedMax = 2000;
constexpr std::size_t kAccelCopyMax = 998;

cTracer& menu_watch() {
    static cTracer tracer("MenuWatch", 0);
    return tracer;
}

// Key names in use by handlers made so far.
std::vector<std::string>& keynames() {
    static std::vector<std::string> list;
    return list;
}

cStdNew<cMenuHandlerBase, Separator> new_Separator("Separator");
cStdNew<cMenuHandlerBase, cRedirectMenu> new_cRedirectMenu("cRedirectMenu");

// ---- The registry stand-in: HKEY_CURRENT_USER/Software/Tesmer/Orvanta/Parameters ----

platform::SettingsNode* child(platform::SettingsNode& node, const std::string& key) {
    for (auto& [k, v] : node.entries)
        if (k == key)
            return &v;
    return nullptr;
}

// The parameter key, loaded from the settings file. For reading, nothing is made without
// "Software/Tesmer" (no installer prepares it here, so storing a parameter makes the whole
// path); "Orvanta" and "Parameters" are made below it when missing.
class ParameterKey {
public:
    bool open(bool for_writing = false) {
        std::string error;
        if (!platform::read_settings(platform::user_settings_file(), root_, error))
            return false;
        platform::SettingsNode* node = &root_;
        bool made = false;
        for (const char* k : {"HKEY_CURRENT_USER", "Software", "Tesmer"}) {
            platform::SettingsNode* next = child(*node, k);
            if (!next && for_writing) {
                next = add_map(*node, k);
                made = true;
            }
            if (!next || !next->is_map)
                return false;
            node = next;
        }
        for (const char* k : {"Orvanta", "Parameters"}) {
            platform::SettingsNode* next = child(*node, k);
            if (!next) {
                next = add_map(*node, k);
                made = true;
            }
            if (!next->is_map)
                return false;
            node = next;
        }
        key_ = node;
        return !made || save();
    }

    bool read(const std::string& name, std::string& value) const {
        const platform::SettingsNode* v = key_->find(name);
        if (!v || v->is_map)
            return false;
        value = v->text;
        return true;
    }

    bool write(const std::string& name, const std::string& value) {
        platform::SettingsNode* v = child(*key_, name);
        if (!v) {
            key_->entries.emplace_back(name, platform::SettingsNode());
            v = &key_->entries.back().second;
        }
        *v = platform::SettingsNode();
        v->text = value;
        return save();
    }

private:
    static platform::SettingsNode* add_map(platform::SettingsNode& node, const char* key) {
        platform::SettingsNode fresh;
        fresh.is_map = true;
        node.entries.emplace_back(key, std::move(fresh));
        return &node.entries.back().second;
    }

    bool save() {
        std::string error;
        return platform::write_settings(platform::user_settings_file(), root_, error);
    }

    platform::SettingsNode root_;
    platform::SettingsNode* key_ = nullptr;
};

// Restores the cursor however the command ends.
class WaitCursor {
public:
    WaitCursor() : on_(qApp != nullptr) {
        if (on_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (on_)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

// The item text: the leaf up to '@' or '|', cut before "tool:" after its first character.
std::string item_text(const std::string& leaf) {
    std::string text = leaf.substr(0, leaf.find_first_of("@|"));
    std::size_t tool = text.find("tool:");
    if (tool != std::string::npos && tool > 0)
        text.erase(tool);
    return text;
}

// The position for an item of `menu` from its '@' part; `popup_rule` adds the places in
// front of "?" and "Help" that a new popup takes.
int place(cwMenu& menu, const std::string& at, bool popup_rule) {
    if (at == "BEGIN")
        return 0;
    if (at == "END")
        return menu.size();
    if (!at.empty()) {
        int pos = menu.find(at);
        if (pos >= 0)
            return pos;
        if (popup_rule)
            return menu.size();
    }
    int pos = menu_position(&menu);
    if (pos >= 0)
        return std::min(pos, menu.size());
    if (popup_rule)
        for (const char* help : {"?", "Help", "help"})
            if ((pos = menu.find(help)) >= 0)
                return pos;
    return menu.size();
}

// Resolves the menu path into the popup that holds the leaf, making missing popups.
cwMenu* resolve(cwMenu* root, const std::vector<std::string>& raw) {
    if (raw.empty() || menutext::cleaned(raw[0]).empty())
        return nullptr;
    cwMenu* menu = root;
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
        const std::string c = menutext::cleaned(raw[i]);
        int pos = menu->find(c);
        if (pos < 0) {
            pos = place(*menu, menutext::part(raw[i], '@'), true);
            cwMenuEntry e;
            e.text = item_text(raw[i]);
            e.popup = std::make_unique<cwMenu>();
            menu->insert(pos, std::move(e));
            pos = std::min(pos, menu->size() - 1);
            set_menu_position(menu, pos + 1);
        }
        cwMenuEntry& entry = menu->at(pos);
        if (!entry.popup)
            return nullptr;
        menu = entry.popup.get();
    }
    return menu;
}

}  // namespace

// ---- Ids ----

int cMenuHandlerBase::getCommandId() {
    if (!released_ids.empty()) {
        int id = released_ids.back();
        released_ids.pop_back();
        return id;
    }
    if (next_id > kMenuIdLast)
        return -1;
    return next_id++;
}

void cMenuHandlerBase::putCommandId(int id) {
    if (id >= kMenuIdFirst && id < next_id && released_ids.size() < kReleasedMax)
        released_ids.push_back(id);
}

void cMenuHandlerBase::reset_command_ids() {
    next_id = kMenuIdFirst;
    released_ids.clear();
    shared_ids.clear();
}

// ---- Life ----

cMenuHandlerBase::cMenuHandlerBase() = default;

cMenuHandlerBase::cMenuHandlerBase(const std::string& line, cHandlerList* list, cHandler* where) {
    Create(line, list, where);
}

cMenuHandlerBase::cMenuHandlerBase(const std::string& line, cHandler* where) {
    Create(line, nullptr, where);
}

cMenuHandlerBase::~cMenuHandlerBase() {
    Remove();
    // The key name is this handler's only while it lives: a later window's handler reads it.
    if (!keyname_.empty()) {
        std::vector<std::string>& names = keynames();
        names.erase(std::remove(names.begin(), names.end(), keyname_), names.end());
    }
}

cMenuOwner* cMenuHandlerBase::owner() const { return dynamic_cast<cMenuOwner*>(base()); }

bool cMenuHandlerBase::Create(const std::string& line, cHandlerList* list, cHandler* where) {
    if (line.empty() || id_ >= 1)
        return false;
    params_ = line;
    message_ = menutext::split(params_, '=');
    name_ = menutext::split(message_, '%');
    if (!params_.empty() && params_[0] == '=') {
        params_.erase(0, 1);
        editable_ = false;
    }
    if (!params_.empty() && params_[0] == '[') {
        std::size_t close = params_.find(']', 1);
        if (close != std::string::npos) {
            keyname_ = params_.substr(1, close - 1);
            params_.erase(0, close + 1);
        }
    }
    CheckKeyName();
    if (!keyname_.empty())
        ReadPersist();
    if (list)
        return Insert(list, where);
    if (where && where->is_linked())
        return Insert(where->list(), where);
    link(where);
    return true;
}

bool cMenuHandlerBase::Insert(cHandlerList* list, cHandler* where) {
    if (id_ >= 1 || !list)
        return false;
    auto* own = dynamic_cast<cMenuOwner*>(list);
    cwMenu* root = own ? own->GetTheMenu() : nullptr;
    if (!root)
        return false;
    const std::vector<std::string> raw = menutext::components(name_);
    cwMenu* popup = resolve(root, raw);
    if (!popup)
        return false;
    const std::string& leaf = raw.back();
    sname_ = menutext::cleaned(leaf);
    // A separator's leaf names it: it may not take the name of an item either.
    if (popup->find(sname_) >= 0) {
        std::cerr << "menuentry '" << name_ << "' already defined" << std::endl;
        return false;
    }
    if (!is_linked())
        link(where ? where : list);

    const std::string at = menutext::part(leaf, '@');
    const int pos = place(*popup, at, false);
    set_menu_position(popup, pos + 1);
    menu_ = popup;
    if (is_separator()) {
        cwMenuEntry e;
        e.separator = true;
        popup->insert(pos, std::move(e));
        own->menu_changed();
        return true;
    }

    const std::string accel_part = menutext::part(leaf, '\t');
    cAccel accel;
    std::string rest;
    const bool has_accel = menutext::accelerator(accel_part, accel, rest);

    std::string toolbar;
    if (std::size_t t = rest.find("tool:"); t != std::string::npos) {
        std::size_t p = t + 5;
        while (p < rest.size() && std::isalpha(static_cast<unsigned char>(rest[p])))
            toolbar += rest[p++];
        const char* from = rest.c_str() + p;
        char* end = nullptr;
        long n = std::strtol(from, &end, 10);
        if (end != from && n >= 0)
            tool_ = static_cast<int>(n);
    }

    id_ = getCommandId();
    if (id_ < 0) {
        std::cerr << name_ << ": no command id left" << std::endl;
        menu_ = nullptr;
        tool_ = -1;
        return false;
    }

    if (tool_ >= 0) {
        cSymbToolBar* bar = toolBarList.GetToolBar(toolbar.c_str());
        cToolButton* button = nullptr;
        if (bar && bar->is_toolbar()) {
            int n = 0;
            for (cToolButton& b : bar->buttons()) {
                if (b.separator)
                    continue;
                if (n == tool_) {
                    button = &b;
                    break;
                }
                ++n;
            }
        }
        if (button) {
            bar->SetValid(static_cast<unsigned>(tool_));
            if (!is_menu_command_id(button->id)) {
                button->id = id_;
            } else {
                putCommandId(id_);
                id_ = button->id;
                ++shared_ids[id_];
            }
        } else {
            std::cerr << name_ << ": bad tool " << tool_ << std::endl;
            tool_ = -1;
        }
    }

    cwMenuEntry e;
    e.text = item_text(leaf);
    e.id = id_;
    popup->insert(pos, std::move(e));

    if (has_accel) {
        keyed_ = true;
        accel.id = id_;
        const cAccelTable& source = own->accel_table();
        cAccelTable work(source.begin(),
                         source.begin() + std::ptrdiff_t(std::min(source.size(), kAccelCopyMax)));
        bool replaced = false;
        for (cAccel& a : work)
            if (a.same_keys(accel)) {
                // A window type's own command for a key of the main window is its purpose;
                // the main window's item then shows the key no more, in this window's menu.
                if (!own->inherited_accel(a))
                    std::cerr << "overwriting accelerator '" << accel_part << "'" << std::endl;
                else if (cwMenuEntry* other = a.id != id_ ? root->find_id(a.id) : nullptr)
                    other->text.erase(std::min(other->text.find('\t'), other->text.size()));
                a.id = id_;
                replaced = true;
                break;
            }
        if (!replaced)
            work.push_back(accel);
        own->accel_table() = std::move(work);
    }
    own->menu_changed();
    return true;
}

void cMenuHandlerBase::Remove() {
    if (menu_ && id_ >= 0) {
        menu_->remove_id(id_);
        if (cMenuOwner* own = owner())
            own->menu_changed();
    }
    // Every handler gives its id back, so that windows made one after another in a process
    // never run out; a key left on the id would reach the id's next holder.
    if (id_ >= 0) {
        auto shared = shared_ids.find(id_);
        if (shared != shared_ids.end()) {
            if (--shared->second == 0)
                shared_ids.erase(shared);
        } else {
            cMenuOwner* own = keyed_ ? owner() : nullptr;
            if (own) {
                cAccelTable& table = own->accel_table();
                table.erase(std::remove_if(table.begin(), table.end(),
                                           [this](const cAccel& a) { return a.id == id_; }),
                            table.end());
                own->menu_changed();
            }
            putCommandId(id_);
        }
    }
    menu_ = nullptr;
    keyed_ = false;
    id_ = tool_ = -1;
}

// ---- Dispatch ----

int cMenuHandlerBase::DoCommand(int id) {
    cHandler* successor = is_end() ? nullptr : next();
    if (id == id_ && id_ >= 0) {
        if (!cwin::shift_down())
            return CallCommand();
        if (editable_)
            return OnGetParam();
        std::cerr << sname_ << ":cannot edit menu parameters" << std::endl;
    }
    return successor ? successor->DoCommand(id) : 0;
}

int cMenuHandlerBase::DoUpdateCommand(int id) {
    if (id == id_ && id_ >= 0)
        return OnUpdateCommand();
    return is_end() ? 0 : next()->DoUpdateCommand(id);
}

int cMenuHandlerBase::DoGetMessageString(int id, std::string& text) {
    if (id == id_ && id_ >= 0)
        return OnGetMessageString(text);
    return is_end() ? 0 : next()->DoGetMessageString(id, text);
}

int cMenuHandlerBase::OnGetMessageString(std::string& text) {
    text = message_.empty() ? sname_ + "(" + params_ + ")" : message_;
    return 1;
}

int cMenuHandlerBase::OnCommand() {
    cMenuOwner* own = owner();
    std::cerr << "OnCommand() id: " << id_ << " name='" << name_ << "' sname='" << sname_
              << "' params='" << params_ << "' doctitle='"
              << (own ? own->active_doc_title() : std::string()) << "'" << std::endl;
    return 1;
}

int cMenuHandlerBase::CallCommand() {
    WaitCursor wait;
    cStopWatch watch;
    int r = OnCommand();
    if (cTracer& trace = menu_watch())
        trace << sname_ << "(" << params_ << "): elapsed time= " << watch.Elapsed() << " s"
              << std::endl;
    return r;
}

// ---- Parameters ----

int cMenuHandlerBase::OnDialog() {
    return cwin::parameter_dialog(menutext::cleaned_path(name_), params_);
}

int cMenuHandlerBase::OnGetParam() {
    cDlgIdleTimer keepalive;
    const std::string saved = params_;
    int answer;
    do
        answer = OnDialog();
    while (answer != 0 && !OnValidate());
    if (answer == 2 || answer == 3)
        CallCommand();
    if (answer == 0 || answer == 3)
        params_ = saved;
    if ((answer == 1 || answer == 2) && !keyname_.empty())
        WritePersist();
    return answer;
}

bool cMenuHandlerBase::ReadPersist() {
    if (keyname_.empty())
        return false;
    ParameterKey key;
    std::string value;
    if (!key.open() || !key.read(keyname_, value))
        return false;
    params_ = value;
    return true;
}

bool cMenuHandlerBase::WritePersist() {
    if (keyname_.empty() || !editable_)
        return false;
    ParameterKey key;
    return key.open(true) && key.write(keyname_, params_);
}

void cMenuHandlerBase::CheckKeyName() {
    if (keyname_.empty())
        return;
    for (const std::string& k : keynames())
        if (k == keyname_) {
            std::cout << "multiple keyname: " << keyname_ << ", second ignored by: " << name_
                      << std::endl;
            keyname_.clear();
            return;
        }
    keynames().push_back(keyname_);
}

// ---- Classes of this file ----

namespace {

std::set<int>& framework_commands() {
    static std::set<int> ids;
    return ids;
}

}  // namespace

void add_framework_commands(std::initializer_list<int> ids) {
    framework_commands().insert(ids.begin(), ids.end());
}

bool is_framework_command(int id) { return framework_commands().count(id) != 0; }

bool cRedirectMenu::Create(const std::string& line, cHandlerList* list, cHandler* where) {
    if (!cMenuHandlerBase::Create(line, list, where))
        return false;
    const char* from = params_.c_str();
    char* end = nullptr;
    long n = std::strtol(from, &end, 10);
    if (end == from || n < 1 || n > 65535 || !menu_)
        return false;
    for (int i = 0; i < menu_->size(); ++i) {
        cwMenuEntry& e = menu_->at(i);
        if (e.popup || e.separator || e.id != id_)
            continue;
        e.id = redirect_ = static_cast<int>(n);
        editable_ = false;
        if (!is_framework_command(redirect_))
            std::cerr << "menuentry '" << name_ << "': command " << redirect_
                      << " has no counterpart" << std::endl;
        if (cMenuOwner* own = owner())
            own->menu_changed();
        return true;
    }
    return false;
}

void cRedirectMenu::Remove() {
    if (menu_ && redirect_ > 0)
        menu_->remove_id(redirect_);
    redirect_ = 0;
    cMenuHandlerBase::Remove();
}

cwMenuItem::cwMenuItem(const std::string& t, const cSSBase1<cwMenuItem&>& slot, unsigned v,
                       bool c, bool g)
    : text(t), checked(c), grayed(g), separator(false), value(v) {
    chosen.connect(slot);
}

cRef<cwMenuItem> cwMenuColl::Append(const std::string& text, const cSSBase1<cwMenuItem&>& slot,
                                    unsigned value, bool checked, bool grayed) {
    return Append(cRef<cwMenuItem>(new cwMenuItem(text, slot, value, checked, grayed)));
}

cRef<cwMenuItem> cwMenuColl::Append(cRef<cwMenuItem> item) {
    item->index = next_index_++;
    items_.push_back(item);
    return item;
}

void cwMenuColl::AppendSepa() {
    if (!items_.empty())
        items_.push_back(cRef<cwMenuItem>(new cwMenuItem));
}

bool cwMenuColl::MakeMenu(cwMenu& menu) const {
    if (items_.empty())
        return false;
    for (const cRef<cwMenuItem>& item : items_) {
        cwMenuEntry e;
        e.separator = item->separator;
        if (!e.separator) {
            e.text = item->text;
            e.id = item->index;
            e.checked = item->checked;
            e.grayed = item->grayed;
        }
        menu.insert(menu.size(), std::move(e));
    }
    return true;
}

void cwMenuColl::Execute(unsigned index) {
    for (const cRef<cwMenuItem>& item : items_)
        if (!item->separator && static_cast<unsigned>(item->index) == index)
            item->chosen.emit(*item);
}

void cwMenuColl::Reset() {
    items_.clear();
    next_index_ = 1;
}
