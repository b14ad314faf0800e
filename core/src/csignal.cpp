/*
 * Delivers signals to slots through pairs of linked records. A connection is two cConnection
 * halves, one in the ring of the signal and one in the ring of the target, each pointing at the
 * other by partner_; a ring is closed by the start record that a cSSBase makes on first need.
 * Emission walks the ring and calls the base behind each live partner. Records are not freed on
 * the spot: remove queues them and the last LockDelete to go drains the queue, so a slot may
 * disconnect or destroy signals during a call.
 */
#include "core/csignal.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <mutex>

namespace {

// The one lock of the library. It guards the emission count and the deletion queue, and
// nothing else; std::mutex is constant-initialised, so it exists before any constructor runs.
std::mutex& ss_lock() {
    static std::mutex lock;
    return lock;
}

// Ends the deletion queue. It differs from 0 because a dellink_ of 0 means not queued, so the last
// record in the queue still reads as queued.
constexpr std::uintptr_t queue_end = 1;

int emissions = 0;                       // guarded by ss_lock()
std::uintptr_t queue_head = queue_end;   // guarded by ss_lock()
std::atomic<std::uint64_t> serials{0};

cConnection* as_record(std::uintptr_t link) { return reinterpret_cast<cConnection*>(link); }
std::uintptr_t as_link(cConnection* record) { return reinterpret_cast<std::uintptr_t>(record); }

}  // namespace

// ---- cConnection ----

cConnection::cConnection() noexcept : prev_(this), next_(this), serial_(++serials) {}

cConnection::cConnection(cConnection* before) noexcept : cConnection() {
    if (before && before != this)
        link(before);
}

cConnection::cConnection(const cConnection&) noexcept : cConnection() {}

cConnection::~cConnection() {
    if (cConnection* partner = partner_) {
        disconnect();
        remove(partner);
    }
    if (next_ != this)
        unlink();
}

bool cConnection::isblocked() const noexcept {
    return blocks_ > 0 || !partner_ || partner_->blocks_ > 0;
}

bool cConnection::isend() const noexcept {
    return !base_ || base_->start_ == this;
}

void cConnection::unblock(bool all) noexcept {
    --blocks_;
    if (blocks_ > 0 && all)
        blocks_ = 0;
}

void cConnection::connect(cConnection* other, bool exclusive) noexcept {
    partner_ = other;
    other->partner_ = this;
    other->flags_ |= target_flag;
    // Raises the block count of the whole ring by one and then takes back its own share, so this
    // half must already be linked. Records that join later are not raised: with serials 4 and 6 in
    // the ring and 9 exclusive, a later 11 stays untouched.
    if (exclusive) {
        flags_ |= exclusive_flag;
        cConnection* r = this;
        do {
            ++r->blocks_;
            r = r->next_;
        } while (r != this);
        --blocks_;
    }
    connects_ = 1;
    other->connects_ = 1;
}

void cConnection::disconnect() noexcept {
    if (partner_) {
        partner_->flags_ &= ~target_flag;
        partner_->partner_ = nullptr;
    }
    partner_ = nullptr;
    flags_ &= ~target_flag;
    // Undoing the blocks walks the ring, so disconnect has to run before unlink; clearing the flag
    // keeps a second call from lowering them twice.
    if (flags_ & exclusive_flag) {
        // Only records older than this one were blocked by it; later ones were never raised.
        flags_ &= ~exclusive_flag;
        for (cConnection* r = next_; r != this; r = r->next_)
            if (r->serial_ < serial_)
                --r->blocks_;
    }
}

void cConnection::link(cConnection* before) noexcept {
    if (!before || before == this || before == next_)
        return;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    next_ = before;
    prev_ = before->prev_;
    prev_->next_ = this;
    before->prev_ = this;
    base_ = before->base_;
}

void cConnection::unlink() noexcept {
    prev_->next_ = next_;
    next_->prev_ = prev_;
    // Pointing at itself marks the record as out of any ring, which emission tests after a call
    // and the destructor before unlinking.
    next_ = prev_ = this;
    base_ = nullptr;
}

// A delete expression comes here instead of running the destructor, which is left to the drain.
void cConnection::operator delete(cConnection* record, std::destroying_delete_t) noexcept {
    if (record)
        remove(record);
}

void cConnection::enqueue(cConnection* record) {
    std::lock_guard<std::mutex> hold(ss_lock());
    if (record->dellink_ == 0) {
        record->dellink_ = queue_head;
        queue_head = as_link(record);
    }
}

// Breaks the connection on both halves and queues both; freed by the next drain that finds
// no emission in progress.
void cConnection::remove(cConnection* record) {
    // If this is the outermost hold, leaving remove already frees both records. A caller that goes
    // on using them or the ring needs a hold of its own.
    LockDelete hold;
    if (record->isdeleted())
        return;
    cConnection* partner = record->partner_;
    record->disconnect();
    // The first disconnect cleared the links of both halves; this one lets the partner undo its
    // blocks if it was the exclusive half.
    if (partner && !partner->isdeleted()) {
        partner->disconnect();
        enqueue(partner);
    }
    enqueue(record);
}

void cConnection::lock_delete() {
    std::lock_guard<std::mutex> hold(ss_lock());
    ++emissions;
}

void cConnection::unlock_delete() {
    {
        std::lock_guard<std::mutex> hold(ss_lock());
        if (emissions > 0)
            --emissions;
    }
    do_delete();
}

void cConnection::do_delete() {
    // Records leave their rings under the lock, so no emission can start walking a ring
    // half-changed; their memory is released afterwards.
    cConnection* freed = nullptr;
    {
        std::lock_guard<std::mutex> hold(ss_lock());
        while (emissions == 0 && queue_head != queue_end) {
            cConnection* record = as_record(queue_head);
            queue_head = record->dellink_;
            record->unlink();
            record->dellink_ = as_link(freed);
            freed = record;
        }
    }
    while (freed) {
        cConnection* record = freed;
        freed = as_record(record->dellink_);
        // The start of the whole object has to be found while it is still alive, as the record may
        // be a StartConnection. The global operator delete then frees it; a plain delete would
        // queue it again.
        void* memory = dynamic_cast<void*>(record);
        record->~cConnection();
        ::operator delete(memory);
    }
}

cConnection::LockDelete::LockDelete() { lock_delete(); }

cConnection::LockDelete::~LockDelete() { unlock_delete(); }

// ---- cSSBase ----

cSSBase::StartConnection::StartConnection(cSSBase* owner) : token(new cShared) {
    base_ = owner;
}

cSSBase::StartConnection::~StartConnection() = default;

cSSBase::BlockOnCall::BlockOnCall(const cSSBase* base) {
    // Holds a second reference to the token while an emission runs, so isblocked turns away a
    // nested emission of the same signal.
    if (base && base->start_ && base->start_->blockoncall)
        token_ = base->start_->token;
}

cSSBase::BlockOnCall::~BlockOnCall() = default;

cSSBase::cSSBase() noexcept : start_(nullptr) { (void)ss_lock(); }

cSSBase::cSSBase(const cSSBase&) noexcept : start_(nullptr) { (void)ss_lock(); }

cSSBase::~cSSBase() {
    StartConnection* start = start_;
    if (!start)
        return;
    // The release of this hold drains the queue. enqueue alone frees nothing, so without it the
    // start record would wait for some later drain.
    cConnection::LockDelete hold;
    disconnect();
    // The queued records outlive this base until the drain; none may point back at it.
    for (cConnection* r = start->next_; r != start; r = r->next_)
        r->base_ = nullptr;
    // Tells an emission still running further up the stack that its base is gone.
    start->base_ = nullptr;
    start->token = nullptr;
    start_ = nullptr;
    cConnection::enqueue(start);
}

cConnection* cSSBase::begin() const noexcept { return start_ ? start_->next_ : nullptr; }

cConnection* cSSBase::end() const noexcept { return start_; }

bool cSSBase::isconnected() const {
    if (!start_)
        return false;
    cConnection::LockDelete hold;
    for (cConnection* r = start_->next_; r != start_; r = r->next_)
        if (r->partner_)
            return true;
    return false;
}

cConnection* cSSBase::find(const cSSBase& other) const {
    if (!start_)
        return nullptr;
    cConnection::LockDelete hold;
    for (cConnection* r = start_->next_; r != start_; r = r->next_)
        if (r->partner_ && r->partner_->base_ == &other)
            return r;
    return nullptr;
}

// The start record holds one reference to the token itself; each further one, from block or
// BlockOnCall, blocks the signal until it is dropped.
bool cSSBase::isblocked() const noexcept { return start_ && start_->token->refs() > 1; }

cRef<cShared> cSSBase::block() const {
    createstart();
    return start_->token;
}

bool cSSBase::blockoncall() const noexcept { return start_ && start_->blockoncall; }

void cSSBase::blockoncall(bool on) const {
    createstart();
    start_->blockoncall = on;
}

void cSSBase::disconnect() const {
    if (!start_)
        return;
    cConnection::LockDelete hold;
    for (cConnection* r = start_->next_; r != start_;) {
        cConnection* next = r->next_;
        cConnection::remove(r);
        r = next;
    }
}

void cSSBase::createstart() const {
    if (!start_)
        start_ = new StartConnection(const_cast<cSSBase*>(this));
}

cConnection* cSSBase::connect(const cSSBase& target, bool exclusive, cConnection* before_here,
                              cConnection* before_there) const {
    cConnection::LockDelete hold;
    // A repeated connect only counts; the exclusive wish and both positions are ignored then.
    if (cConnection* existing = find(target)) {
        ++existing->connects_;
        ++existing->partner_->connects_;
        return existing;
    }
    createstart();
    target.createstart();
    assert((!before_here || before_here->base_ == this) && "position outside this ring");
    assert((!before_there || before_there->base_ == &target) && "position outside the ring");
    // Placing a record before the start record appends it, since the start record closes the ring.
    // Both must be linked before connect, whose exclusive walk runs over the ring.
    cConnection* there = new cConnection(before_there ? before_there : target.start_);
    cConnection* here = new cConnection(before_here ? before_here : start_);
    here->connect(there, exclusive);
    return here;
}

void cSSBase::disconnect(const cSSBase& other, bool all) const {
    cConnection::LockDelete hold;
    cConnection* record = find(other);
    if (!record)
        return;
    // After two connects the first call lowers both counts to 1 and returns; the second reaches 0
    // and removes the pair. With all set, the counts are not looked at.
    if (!all && --record->connects_ > 0 && --record->partner_->connects_ > 0)
        return;
    cConnection::remove(record);
}

void cSSBase::rotateconnections() const {
    StartConnection* start = start_;
    if (!start)
        return;
    cConnection::LockDelete hold;
    cConnection* first = start->next_;
    // Moving the first record before the start makes it the last: A, B, C becomes B, C, A.
    if (first != start && first->next_ != start)
        first->link(start);
}

void cSSBase::emission(call_fn call, void* context, bool oneshot) const {
    // Tested before BlockOnCall is made, whose own token reference would block this very emission.
    if (isblocked())
        return;
    cConnection::LockDelete hold;
    // Nothing of this base is touched after a call: a slot may destroy the signal, whose
    // records (the start record included) stay valid until the drain.
    StartConnection* start = start_;
    BlockOnCall blocked(this);
    if (!start)
        return;
    for (cConnection* r = start->next_; r != start;) {
        cConnection* partner = r->partner_;
        // A ring also holds halves in which this base is the target; target_flag skips them, as
        // dellink_ skips those already queued.
        if (r->dellink_ == 0 && r->next_ != r && r->blocks_ <= 0 && partner &&
            partner->blocks_ <= 0 && !(r->flags_ & cConnection::target_flag) && partner->base_)
            call(*partner->base_, context);
        if (oneshot)
            break;
        // Read after the call, so a record that a slot appends is still reached in this pass.
        cConnection* next = r->next_;
        if (next == r)  // taken out of its ring by a slot
            break;
        r = next;
    }
    // Only the first record is tried, even if blocked, and then goes to the end, so three slots
    // take turns over three calls. A null base_ means a slot destroyed the signal.
    if (oneshot && start->base_) {
        cConnection* first = start->next_;
        if (first != start && first->next_ != start)
            first->link(start);
    }
}

// ---- Argument-less signals ----

cSSBase0::~cSSBase0() = default;

cSignal::cSignal() noexcept = default;

cSignal::cSignal(const cSSBase0& target) { connect(target); }

cSignal::~cSignal() = default;

void cSignal::operator()() const {
    emission([](const cSSBase& target, void*) {
        if (auto* t = dynamic_cast<const cSSBase0*>(&target))
            (*t)();
    }, nullptr, false);
}

void cSignal::oneshot() const {
    emission([](const cSSBase& target, void*) {
        if (auto* t = dynamic_cast<const cSSBase0*>(&target))
            (*t)();
    }, nullptr, true);
}

cConnection* cSignal::connect(const cSSBase0& slot, bool exclusive, cConnection* before_here,
                              cConnection* before_there) const {
    return cSSBase::connect(slot, exclusive, before_here, before_there);
}

void cSignal::disconnect(const cSSBase0& slot, bool all) const { cSSBase::disconnect(slot, all); }

cDeleteSignal::cDeleteSignal() noexcept = default;

cDeleteSignal::cDeleteSignal(const cSSBase0& target) : cSignal(target) {}

// Emits here because the connections are still whole; the base destructor breaks them afterwards.
cDeleteSignal::~cDeleteSignal() { (*this)(); }

// ---- cSigInfo ----

cSigInfo::cSigInfo() noexcept = default;

cSigInfo::~cSigInfo() = default;

void cSigInfo::operator()(const char* format, ...) {
    if (!isconnected())
        return;
    std::va_list arguments;
    va_start(arguments, format);
    vemit(format, arguments);
    va_end(arguments);
}

void cSigInfo::vemit(const char* format, std::va_list arguments) {
    if (!isconnected())
        return;
    // Each emission formats into its own buffer, so a slot that emits another text while
    // this one is still being delivered cannot overwrite it.
    char text[1024];
    if (format)
        std::vsnprintf(text, sizeof text, format, arguments);
    else
        text[0] = '\0';
    // Through the base reference the text goes out as it is; calling this object would pick the
    // formatting operator and read it as a format again.
    const cSignal1<const char*>& signal = *this;
    signal(text);
}

// ---- Global signals ----

// Made before every other static object of the library (the output buffer connects to
// sig_idle at load), and so destroyed after them.
#define QL_EARLY __attribute__((init_priority(200)))
cSignal sig_inittemplates QL_EARLY;
cSignal sig_init QL_EARLY;
cSignal sig_idle QL_EARLY;
cSignal sig_exit QL_EARLY;
cSignal1<bool&> sig_closetemplates QL_EARLY;
#undef QL_EARLY
