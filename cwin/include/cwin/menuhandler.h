// Menu handlers: one object per menu command, made by class name from a menu line, living in
// the handler chain of a frame or template. A handler owns one menu item, optionally one
// accelerator and one tool-bar button, a command id from the pool and a parameter text that
// SHIFT+choice edits; it gives the id, the key and its key name back when it goes.
#pragma once

#include <initializer_list>
#include <list>
#include <string>

#include "core/cref.h"
#include "core/crepo.h"
#include "core/csignal.h"
#include "cwin/handler.h"
#include "cwin/menu.h"

// Command ids of menu handlers. The pool hands out only ids that every frame routes to its
// handler chains, so no id it gives becomes a dead command.
constexpr int kMenuIdFirst = 50000;
constexpr int kMenuIdLast = 51999;
inline bool is_menu_command_id(int id) { return id >= kMenuIdFirst && id <= kMenuIdLast; }

// Framework command numbers that some window of the program carries out (the main frame's
// window commands, and those a program's frame adds); a redirected item with another number
// is reported.
void add_framework_commands(std::initializer_list<int> ids);
bool is_framework_command(int id);

// A head of a chain that owns a menu and an accelerator table: a frame or a template.
class cMenuOwner {
public:
    virtual ~cMenuOwner() = default;
    // The menu that menu lines go into; null when there is none.
    virtual cwMenu* GetTheMenu() = 0;
    // The table an added accelerator starts from and then replaces.
    virtual cAccelTable& accel_table() = 0;
    // True for an entry of accel_table() that came from another owner's table: its own line
    // may give those keys another command without a conflict.
    virtual bool inherited_accel(const cAccel&) const { return false; }
    // The menu or the accelerators changed: the window side shows them anew.
    virtual void menu_changed() {}
    // The title of the active document of the frame, for the base command's trace line.
    virtual std::string active_doc_title() { return ""; }
};

class cMenuHandlerBase : public cHandler {
public:
    cMenuHandlerBase();
    cMenuHandlerBase(const std::string& line, cHandlerList* list, cHandler* where);
    cMenuHandlerBase(const std::string& line, cHandler* where);
    // As Remove, then leaves the chain.
    ~cMenuHandlerBase() override;

    int OnCommand() override;
    int DoCommand(int id) override;
    int OnUpdateCommand() override { return 1; }
    int DoUpdateCommand(int id) override;
    int OnGetMessageString(std::string& text) override;
    int DoGetMessageString(int id, std::string& text) override;

    // Splits the creation line, reads stored parameters and inserts the item.
    virtual bool Create(const std::string& line, cHandlerList* list, cHandler* where);
    bool Create(const std::string& line, cHandler* where) { return Create(line, nullptr, where); }
    virtual bool Insert(cHandlerList* list, cHandler* where);
    virtual void Remove();
    // SHIFT+choice: the parameter dialog; answers its button (0 Cancel .. 3 Execute Only).
    virtual int OnGetParam();
    virtual int OnValidate() { return 1; }
    virtual int OnDialog();

    // OnCommand with the wait cursor and the "MenuWatch" trace line.
    int CallCommand();

    int id() const { return id_; }
    int tool() const { return tool_; }
    const std::string& GetName() const { return name_; }
    const std::string& sname() const { return sname_; }
    const std::string& GetMessageA() const { return message_; }
    const std::string& keyname() const { return keyname_; }
    const std::string& GetParameters() const { return params_; }
    void SetParameters(const std::string& p) { params_ = p; }
    bool editable() const { return editable_; }
    cwMenu* menu() const { return menu_; }
    cMenuOwner* owner() const;

    // Parameters kept in the per-user settings file under the handler's key name.
    bool ReadPersist();
    bool WritePersist();
    void CheckKeyName();

    static int getCommandId();
    static void putCommandId(int id);
    // Tests start from a fresh pool.
    static void reset_command_ids();

protected:
    int id_ = -1;
    int tool_ = -1;
    std::string name_;
    std::string sname_;
    std::string message_;
    std::string keyname_;
    cwMenu* menu_ = nullptr;
    std::string params_;
    bool editable_ = true;
    bool keyed_ = false;  // an accelerator of the owner's table carries id_

    // Whether this handler puts a separator in place of an item.
    virtual bool is_separator() const { return false; }
};

// Factories by class name, registered in the repository of cNew<B>.
template <class B>
class cNew {
public:
    cNew(const char* name, const char* comment) : name_(name) {
        entry_ = cRepoImpl::create(cRepoImpl::get(typeid(cNew<B>)), name_, this, typeid(cNew<B>),
                                   typeid(*this), comment);
    }
    virtual ~cNew() {
        if (name_.empty())
            return;
        // Only our own entry: a second factory of a taken name registered nothing.
        cRepositoryEntry* e = cRepoImpl::lookup(cRepoImpl::get(typeid(cNew<B>)), name_);
        if (e && e == entry_ && e->ptr == this)
            cRepoImpl::release(e);
        name_.clear();
    }
    cNew(const cNew&) = delete;
    cNew& operator=(const cNew&) = delete;

    virtual B* create() const = 0;
    const std::string& name() const { return name_; }

    static cNew<B>* find(const std::string& name) {
        cRepositoryEntry* e = cRepoImpl::find(cRepoImpl::get(typeid(cNew<B>)), name);
        return e ? static_cast<cNew<B>*>(e->ptr) : nullptr;
    }

private:
    std::string name_;
    cRepositoryEntry* entry_ = nullptr;
};

template <class B, class T>
class cStdNew : public cNew<B> {
public:
    explicit cStdNew(const char* name) : cNew<B>(name, "unkown menuentry") {}
    B* create() const override { return new T; }
};

class Separator : public cMenuHandlerBase {
protected:
    bool is_separator() const override { return true; }
};

// An item that sends a fixed command number of the framework instead of its own id.
class cRedirectMenu : public cMenuHandlerBase {
public:
    bool Create(const std::string& line, cHandlerList* list, cHandler* where) override;
    ~cRedirectMenu() override { Remove(); }
    void Remove() override;
    int OnCommand() override { return 0; }
    int DoCommand(int id) override { return cHandler::DoCommand(id); }
    int redirect() const { return redirect_; }

private:
    int redirect_ = 0;
};

// Items of a popup menu made by handlers (context menus).
class cwMenuItem : public cShared {
public:
    cwMenuItem() = default;
    cwMenuItem(const std::string& text, const cSSBase1<cwMenuItem&>& slot, unsigned value,
               bool checked, bool grayed);

    std::string text;
    bool checked = false;
    bool grayed = false;
    bool separator = true;
    unsigned value = static_cast<unsigned>(-1);
    int index = 0;
    cSignal1<cwMenuItem&> chosen;
};

class cwMenuColl {
public:
    cRef<cwMenuItem> Append(const std::string& text, const cSSBase1<cwMenuItem&>& slot,
                            unsigned value = static_cast<unsigned>(-1), bool checked = false,
                            bool grayed = false);
    cRef<cwMenuItem> Append(cRef<cwMenuItem> item);
    // Only after an item: a popup never starts with a separator.
    void AppendSepa();
    // Appends the items to `menu` (ids: their indices); false for an empty collection.
    bool MakeMenu(cwMenu& menu) const;
    void Execute(unsigned index);
    void Reset();

    std::list<cRef<cwMenuItem>>& menuitems() { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    std::size_t count() const { return items_.size(); }

private:
    std::list<cRef<cwMenuItem>> items_;
    int next_index_ = 1;
};
