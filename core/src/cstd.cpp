// The standard objects: the error objects, the sentinels, the fifteen standard types, the
// constants and the global maps, all built together on first use and torn down at unload.
#include "core/cstd.h"

#include <cstdlib>
#include <ostream>

#include "ckernel.h"
#include "core/cattrfile.h"
#include "core/cerr.h"
#include "core/csignal.h"
#include "core/cutil.h"

// Null before init_stdtypes and again after exit_stdtypes. Both test it, so a second call of
// either returns at once.
cStdObjects* cat::std_objects = nullptr;

// ---------------------------------------------------------------------------------------------
// Default write and read, and the readers and writers of the scalar types

bool cat::write_voiddata(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    *os << "/* id=" << self.obid() << ", refs=" << self.refs() << " */";
    os->flush();
    return true;
}

bool cat::read_voiddata(cObj&, cRef<cObj>&) { return true; }

// One value of the attribute text, taken over as it is or converted into the object.
bool cat::scan_attrset(cObj& self, cRef<cObj>& stream) {
    std::istream* is = cat::istream_of(stream);
    if (!is)
        return false;
    cAttrScan scan(*is, false);
    cRef<cObj> value;
    // A failed scan returns without a message from here; the error below is only for a value that
    // was read but did not fit.
    if (scan.scan_obj(value) != 0)
        return false;
    // Types are compared by address. A scanned int read into a double object takes the convert
    // branch, an int into an int the assign branch.
    const bool same = value->type_ptr() == self.type_ptr();
    if (same ? self.assign(*value) : self.convert(*value))
        return true;
    scan.errp(cAttrScan::ASR_FAILED)
        << (same ? "Assign failed in read of type: " : "Convert failed in read of type: ")
        << self.type().name();
    scan.send();
    return false;
}

bool kernel::write_string(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    const std::string* s = cat::value_of<std::string>(self);
    if (!os || !s)
        return false;
    std::string text = *s;
    // escape works on a copy, since it may rewrite the text; its result decides whether the text
    // goes out as it stands or between double quotes.
    if (cat::escape(text))
        *os << text;
    else
        *os << '"' << text << '"';
    return true;
}

// ---------------------------------------------------------------------------------------------
// Global methods

namespace {
cRef<cObj> gm_type(cRef<cObj> o) {
    if (!o || !o->type_ptr())
        return cat::bad();
    return cRef<cObj>(static_cast<cObj&>(o->type()));
}

cRef<cObj> gm_iterobj(cRef<cObj> o) { return o ? o->iterobj() : cat::bad(); }

cRef<cObj> gm_ommap(cRef<cObj> o) {
    // No object and no map of its own both give badfind, not bad, so the caller sees a failed
    // lookup.
    if (!o || !o->has_ommap())
        return cat::badfind();
    return cRef<cObj>(new cMapObj(cRef<cAttrHash>(o->ommap())));
}

cRef<cObj> gm_getslice(cRef<cObj> o, cRef<cObj> a, cRef<cObj> b) {
    int from;
    if (!o || !kernel::arg_as_int(a, from))
        return cat::bad();
    // An unreadable start is an error, an unreadable count is not: it falls back to 1, and is set
    // again in case the failed call wrote to it. A call with only a start of 3 thus asks for a
    // slice of 1 from 3.
    int count = 1;
    if (cat::is_void(b) || !kernel::arg_as_int(b, count))
        count = 1;
    return o->getslice(from, count, nullptr);
}

cRef<cObj> gm_new(cRef<cObj> name) {
    const std::string* s = cat::value_of<std::string>(name);
    if (!s)
        return cat::bad();
    cRef<cObj> t = cat::typemap().datamap().getitem(*s);
    // The is_type test is what allows the static_cast below; an unknown name ends here too, with
    // bad.
    if (!t || !t->is_type())
        return cat::bad();
    return static_cast<cTypeObj&>(*t).newobj();
}

cRef<cObj> gm_flags(cRef<cObj> o) {
    return o ? cRef<cObj>(new cObjD<int>(o->flags())) : cat::bad();
}

cRef<cObj> gm_flags_of(cRef<cObj> o, cRef<cObj> mask) {
    int m;
    if (!o || !kernel::arg_as_int(mask, m))
        return cat::bad();
    // The answer is the masked bits, not a yes or no: flags 6 with mask 2 gives 2.
    return cRef<cObj>(new cObjD<int>(o->flags() & m));
}

cRef<cObj> gm_entrytype(cRef<cObj> o) {
    auto* m = o && o->is_container() ? dynamic_cast<cMapObj*>(o.get()) : nullptr;
    if (!m)
        return cat::bad();
    // bad means the object is no map, badfind that the map has no entry type set.
    if (!m->entrytype())
        return cat::badfind();
    return cat::make_valobj(m->entrytype()->name());
}

// Sets or clears a flag from v: none or nil sets it, otherwise v read as a bool decides.
bool set_flag_from(cObj& o, const cRef<cObj>& v, int flag) {
    bool on = true;
    // A value that cannot be read as a bool changes nothing and reports failure.
    if (!cat::is_void(v) && !kernel::arg_as_bool(v, on))
        return false;
    if (on)
        o.setflags(flag);
    else
        o.unsetflags(flag);
    return true;
}

bool gm_set_const_flag(cObj& o, cRef<cObj>& v) { return set_flag_from(o, v, cObjBase::f_const); }

bool gm_set_const_keys(cObj& o, cRef<cObj>& v) {
    return o.is_container() && set_flag_from(o, v, cObjBase::f_constkeys);
}

bool gm_set_entrytype(cObj& o, cRef<cObj>& t) {
    auto* m = o.is_container() ? dynamic_cast<cMapObj*>(&o) : nullptr;
    if (!m)
        return false;
    // Null or badfind clears the entry type; badfind is recognised by address, as it is one shared
    // object.
    if (!t || t.get() == cat::badfind().get()) {
        m->set_entrytype(nullptr);
        return true;
    }
    cRef<cObj> type = cat::type_of_key(t);
    if (!type || !type->is_type())
        return false;
    // Types outlive the containers that name them; the entry type is not counted.
    m->set_entrytype(static_cast<cTypeObj*>(type.get()));
    return true;
}

// Two shapes of function go in: those that answer with an object, where bad or badfind reports
// failure, and the set_ ones, which change their first argument and return a bool.
void fill_gmmap(cAttrHash& g) {
    g.mapitem("type", cat::exe_member(&gm_type));
    g.mapitem("iterobj", cat::exe_member(&gm_iterobj));
    g.mapitem("ommap", cat::exe_member(&gm_ommap));
    g.mapitem("getslice", cat::exe_member(&gm_getslice));
    g.mapitem("new", cat::exe_member(&gm_new));
    g.mapitem("wformat", cat::make_valobj("wc"));
    g.mapitem("cpcommands", cat::make_valobj("-a-"));
    g.mapitem("flags", cat::exe_member(&gm_flags));
    g.mapitem("flags_of", cat::exe_member(&gm_flags_of));
    g.mapitem("entrytype", cat::exe_member(&gm_entrytype));
    g.mapitem("set_const_flag", cat::exe_member(&gm_set_const_flag));
    g.mapitem("set_const_keys", cat::exe_member(&gm_set_const_keys));
    g.mapitem("set_entrytype", cat::exe_member(&gm_set_entrytype));
}

// The constants are placed directly: a store of badfind would remove its entry instead.
void fill_constmap(cAttrHash& c, const cStdObjects& so) {
    auto put = [&c](const char* name, const cRef<cObj>& value) {
        c.insert(cat::make_valobj(name), value, nullptr);
    };
    put("nil", so.nil);
    put("bad", so.bad);
    put("badfind", so.badfind);
    put("true", so.btrue);
    put("false", so.bfalse);
    // Three separate objects, so each can be told from the others by address.
    put("REQUIRED", cRef<cObj>(new cObj(true)));
    put("IMPLIED", cRef<cObj>(new cObj(true)));
    put("FIXED", cRef<cObj>(new cObj(true)));
}

cTypeObj* new_type(const char* name, cTypeObj::init_fn init) { return new cTypeObj(name, init); }

void set_member(cTypeObj* t, const char* name, cRef<cObj> member) { t->set_tmember(name, member); }

// Releases the one reference that a process-wide pointer holds.
template <class T>
void release(T*& p) {
    // The object is deleted only if decref reports the last reference gone. The pointer is cleared
    // either way, so a repeated release or one of a null pointer does nothing.
    if (p && p->decref())
        delete p;
    p = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The build

namespace {
// Stays true after the first teardown, so each later build registers its own teardown at exit.
bool torn_down = false;
}

void cat::init_stdtypes() {
    if (std_objects)
        return;
    // Objects built again after a teardown (exit_stdtypes) go at exit.
    if (torn_down)
        std::atexit(&cat::exit_stdtypes);
    // Set before anything is built: a call of init_stdtypes from inside the build then returns
    // instead of starting a second one.
    std_objects = new cStdObjects;
    cStdObjects& so = *std_objects;

    so.sig_error = new cSignal1<cErr&>;
    so.errhandler = new cErrHandler(0x90000000u, 0, 0);
    so.sig_error->connect(*so.errhandler, false, nullptr, nullptr);

    // These three exist before any type and get theirs by set_type once niltype is ready.
    so.nil = cRef<cObj>(new cObj(false));
    so.bad = cRef<cObj>(new cObj(false));
    so.badfind = cRef<cObj>(new cObj(false));

    so.registry = new cAttrHash();

    // The first four types form a circle: each is to be given t_type, which is one of them. So all
    // four are made first and then completed by ctor_internal, where t_type is handed to itself as
    // well. The types made after bootstrapped is set get no such second step.
    so.t_string = new_type("string", &cTomValue<std::string>::init);
    so.t_nil = new_type("niltype", nullptr);
    so.t_type = new_type("type", nullptr);
    so.t_exe = new_type("exe", nullptr);
    so.t_exe->setflags(cObjBase::tf_exe);
    so.t_string->ctor_internal(so.t_type, &cTomValue<std::string>::init);
    so.t_nil->ctor_internal(so.t_type, nullptr);
    so.t_type->ctor_internal(so.t_type, nullptr);
    so.t_exe->ctor_internal(so.t_type, nullptr);
    so.bootstrapped = true;

    so.nil->set_type(so.t_nil);
    so.bad->set_type(so.t_nil);
    so.badfind->set_type(so.t_nil);

    so.t_bool = new_type("bool", &cTomValue<bool>::init);
    so.bfalse = cRef<cObj>(new cObjD<bool>(so.t_bool, false));
    so.bfalse->setflags(cObjBase::f_const);
    so.btrue = cRef<cObj>(new cObjD<bool>(so.t_bool, true));
    so.btrue->setflags(cObjBase::f_const);

    so.t_int = new_type("int", &cTomValue<int>::init);
    so.t_float = new_type("float", &cTomValue<float>::init);
    so.t_double = new_type("double", &cTomValue<double>::init);
    so.t_map = new_type("map", &cTomMap::init);
    so.t_set = new_type("set", &cTomSet::init);
    so.t_vector = new_type("vector", &cTomVector::init);
    so.t_iterator = new_type("iterator", &cTomIterator::init);
    so.t_choice = new_type("choice", &cTomChoice::init);
    so.t_attspec = new_type("attspec", &cTomAttspec::init);
    so.t_attlist = new_type("attlist", &cTomAttlist::init);

    // t_signal is not among them: cat::type_signal makes and inserts it when first asked for.
    for (cTypeObj* t :
         {so.t_string, so.t_nil, so.t_type, so.t_exe, so.t_bool, so.t_int, so.t_float, so.t_double,
          so.t_map, so.t_set, so.t_vector, so.t_iterator, so.t_choice, so.t_attspec, so.t_attlist})
        cTypeInsert::insert(cRef<cTypeObj>(*t), true);

    for (cTypeObj* t : {so.t_int, so.t_float, so.t_double, so.t_string, so.t_bool, so.t_map,
                        so.t_set, so.t_vector})
        t->setflags(cObjBase::tf_plain);

    set_member(so.t_int, "write", exe_member(&kernel::write_int));
    set_member(so.t_float, "write", exe_member(&kernel::write_float));
    set_member(so.t_double, "write", exe_member(&kernel::write_double));
    set_member(so.t_string, "write", exe_member(&kernel::write_string));
    set_member(so.t_bool, "write", exe_member(&kernel::write_bool));
    // One reader serves all five, because scan_attrset goes by the type of the object it fills.
    for (cTypeObj* t : {so.t_int, so.t_float, so.t_double, so.t_string, so.t_bool})
        set_member(t, "read", exe_member(&cat::scan_attrset));
    set_member(so.t_int, "add", exe_member(&cTomValue<int>::m_add));
    set_member(so.t_float, "add", exe_member(&cTomValue<float>::m_add));
    set_member(so.t_double, "add", exe_member(&cTomValue<double>::m_add));
    set_member(so.t_string, "add", exe_member(&cTomValue<std::string>::m_add));
    set_member(so.t_string, "size", exe_member(&kernel::string_length));

    // Hash and equality are replaced as a pair, since two keys that compare equal must have the
    // same hash.
    so.t_float->set_hash(&kernel::float_hash, &kernel::float_eq);
    so.t_double->set_hash(&kernel::double_hash, &kernel::double_eq);

    // The type called on is the target and the argument the source: int_from_float fills an int
    // from a float. The three number types convert among one another and from bool; bool gets a
    // converter from int alone here.
    so.t_bool->set_converter(*so.t_int, &kernel::bool_from_int);
    so.t_int->set_converter(*so.t_bool, &kernel::int_from_bool);
    so.t_int->set_converter(*so.t_float, &kernel::int_from_float);
    so.t_int->set_converter(*so.t_double, &kernel::int_from_double);
    so.t_double->set_converter(*so.t_bool, &kernel::double_from_bool);
    so.t_double->set_converter(*so.t_float, &kernel::double_from_float);
    so.t_double->set_converter(*so.t_int, &kernel::double_from_int);
    so.t_float->set_converter(*so.t_bool, &kernel::float_from_bool);
    so.t_float->set_converter(*so.t_double, &kernel::float_from_double);
    so.t_float->set_converter(*so.t_int, &kernel::float_from_int);

    // typemap is built on the registry itself, so gm_new looks up its type names there; the other
    // three maps are made without it.
    so.typemap = new cMapObj(cRef<cAttrHash>(*so.registry));
    so.constmap = new cMapObj;
    so.gmmap = new cMapObj;
    so.dbase = new cMapObj;

    // dbase takes its own counted references, so each of the three maps has two holders from here
    // on; the teardown releases both, dbase first.
    so.dbase->datamap().mapitem("typemap", cRef<cObj>(*so.typemap));
    so.dbase->datamap().mapitem("constmap", cRef<cObj>(*so.constmap));
    so.dbase->datamap().mapitem("gmmap", cRef<cObj>(*so.gmmap));

    fill_gmmap(so.gmmap->datamap());
    fill_constmap(so.constmap->datamap(), so);
    cat::init_attrfile_methods(so);
}

// ---------------------------------------------------------------------------------------------
// The teardown. Every standard object is held by counted references; the teardown drops the
// references of the process-wide pointers, so an object that something still holds stays
// alive instead of being deleted under its holder. The members of the types go first: they
// are what ties the types to objects of each other.

void cat::exit_stdtypes() {
    cStdObjects* so = std_objects;
    if (!so)
        return;

    release(so->dbase);
    release(so->typemap);
    release(so->constmap);
    release(so->gmmap);
    cAttrNode::drop_placeholder();

    so->nilspec = nullptr;
    // Covers types built on demand as well, such as t_signal, whose pointers may still be null;
    // hence the test in the loop below, while release accepts null anyway.
    cTypeObj** types[] = {&so->t_siginfo, &so->t_slot2, &so->t_slot1, &so->t_signal1,
                          &so->t_signal, &so->t_attlist, &so->t_attspec, &so->t_choice,
                          &so->t_iterator, &so->t_vector, &so->t_map,    &so->t_set,
                          &so->t_exe,     &so->t_type,    &so->t_float,  &so->t_double,
                          &so->t_bool,    &so->t_int,     &so->t_nil,    &so->t_string};
    for (cTypeObj** t : types)
        if (*t)
            (*t)->tmmap().clear();
    so->registry->clear();
    release(so->registry);
    // A separate pass from the clearing above, so that no type is released while the members of
    // another still refer to objects of it.
    for (cTypeObj** t : types)
        release(*t);

    so->nil = nullptr;
    so->bad = nullptr;
    so->badfind = nullptr;
    so->btrue = nullptr;
    so->bfalse = nullptr;

    delete so->errhandler;
    delete so->sig_error;
    delete so;
    // Cleared only after the releases: while the objects above are going, a call of init_stdtypes
    // still returns early. From here on the next call builds everything anew.
    std_objects = nullptr;
    torn_down = true;
}
