#include "support/xmlbind/Sax.h"

#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Limits.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/internal/Reader.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlbind/internal/Writer.h"

#include "platform/win/Utf.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace xmlbind::sax {
namespace {

using namespace impl;

thread_local std::string t_error;
thread_local bool t_source_failed = false;
thread_local save_counts t_counts;
std::atomic<bool> g_thread_failure{false};
std::atomic<int> g_split_workers{-1};

// Threads that parse batches apart beside a read ahead, which already keeps the inflating,
// parsing, reading and calling threads busy: none on fewer than four processors this process
// may run on, where they would only take turns with those.
std::uint32_t split_workers()
{
    if (const int forced = g_split_workers; forced >= 0)
        return std::uint32_t(forced);
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return cpus >= 6 ? 3 : cpus >= 4 ? 2 : 0;
}

std::string utf8(std::u16string_view text)
{
    return qvwin::ToUtf8(text);
}

TreeNode* parse(IOSCOPE* io, Source& source, const batch_hook* batch = nullptr)
{
    reader_options options;
    options.limits = default_parse_limits();
    options.io = io;
    options.batch = batch;
    options.source_failed = &t_source_failed;
    return read_tree(io->ct_scope(), source, options, t_error);
}

TreeNode* parse(IOSCOPE* io, Stream& stream, const batch_hook* batch = nullptr)
{
    reader_options options;
    options.limits = default_parse_limits();
    options.io = io;
    options.batch = batch;
    return read_tree(io->ct_scope(), stream.content(), options, t_error);
}

// Whether the document element may be read into the root: a document element of another type
// (another vocabulary's part, say), one registered for another type or of a namespace nothing here
// knows is refused, not read as empty.
bool accepts(IOSCOPE* io, const A_node* tree, const A_CT_base* root)
{
    std::uint32_t registered = io->catcher() ? io->catcher()->find(tree->name().uri, tree->name().local) : 0;
    std::u16string uri(tree->name().uri);
    bool known = io->is_known_namespace(uri.c_str());
    if (registered ? !root->is_a(registered) : !known) {
        // Said in the user's words: the schema's type names mean nothing to them.
        t_error = "its content (a " + utf8(tree->name().local) + " element of " + utf8(tree->name().uri) +
                  ") is of a format this program does not read";
        return false;
    }
    return true;
}

// Reads the tree into the root with the handler of its type; false when an element failed.
bool read_into(IOSCOPE* io, IOCONTEXT* ctx, TreeNode* tree, A_CT_base* root)
{
    IOCONTEXT local;
    IOCONTEXT* c = ctx ? ctx : &local;
    std::uint32_t before = c->failures;
    A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
    if (!h) {
        t_error = "no handler for the type of the root";
        return false;
    }
    link_element_node(tree, root);
    // The tree was parsed into the scope of the objects read from it, and goes with them.
    const bool shared = c->shares_text;
    c->shares_text = root->scope() == io->ct_scope();
    int result = h->read(c, tree, root);
    c->shares_text = shared;
    h->release();
    if (result != 0 || c->failures != before) {
        t_error = "an element could not be read";
        return false;
    }
    return true;
}


// The document element read up to the batches' element, into an object of the root's type
// handed to begin; false stops the read. why: the refusal of a document element of another kind.
bool begin_batches(IOSCOPE* io, IOCONTEXT* c, A_CT_base* root, const batches& in, TreeNode* head, std::string& why)
{
    if (!accepts(io, head, root)) {
        why = t_error;
        return false;
    }
    A_CT_base* object = io->ct_scope()->create_object(root->type_id());
    if (!object)
        return false;
    (void)read_into(io, c, head, object);
    return !in.begin || in.begin(object);
}

// A batch's nodes read into an object of the batches' type in its scope; null when there is no
// such type. A batch with an element that failed is taken all the same, as a whole part's
// elements are kept: the failure goes to why, reported at the end.
A_CT_base* read_batch(IOSCOPE* batch_io, IOCONTEXT* c, TreeNode* batch, std::uint32_t type_id, std::string& why)
{
    A_CT_base* object = batch_io->ct_scope()->create_object(type_id);
    if (!object)
        why = "no type for the batches' element";
    else if (!read_into(batch_io, c, batch, object))
        why = t_error;
    return object;
}

// The outcome once the part is read (tree null when the read stopped): the root read without
// the batches' children, a batch's failure reported.
bool end_batches(IOSCOPE* io, IOCONTEXT* c, TreeNode* tree, A_CT_base* root, const std::string& why)
{
    if (!tree || !accepts(io, tree, root)) {
        if (!why.empty())
            t_error = why;
        return false;
    }
    const std::uint32_t before = c->failures;
    bool read = read_into(io, c, tree, root);
    if (read && !why.empty())
        t_error = why;
    return read && why.empty() && c->failures == before;
}

// Whether the caller takes the batch as its nodes.
bool takes_plain(const batches& in, const TreeNode* batch)
{
    return in.plain && in.take_plain && in.plain(batch);
}

// Whether the batches' children are kept as flat records where they can be.
bool wants_flat(const batches& in)
{
    return in.plain && in.take_plain && in.plain_flat;
}

bool load_on_this_thread(IOSCOPE* io, IOCONTEXT* c, Source& stream, A_CT_base* root, const batches& in_batches)
{
    IOSCOPE* batch_io = nullptr; // the scope of the batch being read
    std::exception_ptr thrown;
    std::string why; // a batch's own failure, which the reader's error would hide
    auto free_batch = [&] {
        if (batch_io)
            batch_io->destroy();
        batch_io = nullptr;
    };
    batch_hook hook;
    hook.local = in_batches.local;
    hook.size = in_batches.size;
    hook.first = in_batches.first;
    hook.begin = [&](TreeNode* head) {
        try {
            return begin_batches(io, c, root, in_batches, head, why);
        } catch (...) {
            thrown = std::current_exception();
            return false;
        }
    };
    hook.open = [&]() -> CTSCOPE* {
        free_batch();
        try {
            batch_io = in_batches.scope();
        } catch (...) {
            thrown = std::current_exception();
        }
        return batch_io ? batch_io->ct_scope() : nullptr;
    };
    auto take_nodes = [&](TreeNode* batch) {
        if (takes_plain(in_batches, batch))
            return in_batches.take_plain(batch);
        A_CT_base* object = read_batch(batch_io, c, batch, in_batches.type_id, why);
        return object && in_batches.take(object);
    };
    hook.take = [&](TreeNode* batch, int) {
        bool ok = false;
        try {
            ok = take_nodes(batch);
        } catch (...) {
            thrown = std::current_exception();
        }
        free_batch();
        return ok;
    };
    if (wants_flat(in_batches)) {
        hook.take_flat = [&](std::unique_ptr<flat_batch> batch, int) {
            bool ok = false;
            try {
                ok = in_batches.plain_flat(*batch) ? in_batches.take_plain(nullptr)
                                                   : take_nodes(flat_nodes(batch_io->ct_scope(), *batch));
            } catch (...) {
                thrown = std::current_exception();
            }
            free_batch();
            return ok;
        };
    }
    TreeNode* tree = parse(io, stream, &hook);
    free_batch();
    if (thrown)
        std::rethrow_exception(thrown);
    return end_batches(io, c, tree, root, why);
}

// What a batch's reading noted, added as if noted in the load's own context.
void add_notes(IOCONTEXT& into, IOCONTEXT& from)
{
    into.failures += from.failures;
    into.dropped_values += from.dropped_values;
    for (std::u16string& line : from.trace)
        into.note(std::move(line));
}

// Batches read ahead: the part is parsed on a thread of its own and each batch read into its
// objects on another, while the calling thread runs begin and take, in the order and with the
// outcome of a read on one thread. Parsing is about as costly as reading the nodes into objects:
// each on a thread keeps the calling thread, which makes the cells, from waiting. The parsing
// thread touches the load's io scope only while the calling thread waits for it, or for names
// and text outside the batches, which neither take nor the batches' reading asks for.
class ReadAhead {
public:
    ReadAhead(IOSCOPE* io, Source& source, const batches& in) : io_(io), source_(source), in_(in)
    {
        options_.limits = default_parse_limits();
        options_.io = io;
        options_.batch = &hook_;
        options_.source_failed = &source_failed_;
        hook_.local = in.local;
        hook_.size = in.size;
        hook_.first = in.first;
        hook_.begin = [this](TreeNode* head) { return hand_head(head); };
        hook_.open = [this] { return open_batch(); };
        hook_.take = [this](TreeNode* batch, int line) { return hand_batch(batch, nullptr, line); };
        if (wants_flat(in)) {
            hook_.take_flat = [this](std::unique_ptr<flat_batch> batch, int line) {
                return hand_batch(nullptr, std::move(batch), line);
            };
            hook_.workers = in.children.empty() ? 0 : split_workers();
            hook_.child = in.children;
        }
    }

    ~ReadAhead() { stop(); }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // False when the threads could not be made; nothing is read then.
    bool start()
    {
        if (g_thread_failure)
            return false;
        prepare_reading_threads();
        try {
            typer_ = std::thread([this] { type(); });
        } catch (const std::system_error&) {
            return false;
        }
        try {
            parser_ = std::thread([this] { read(); });
        } catch (const std::system_error&) {
            stop();
            return false;
        }
        return true;
    }

    // Hands the head to begin and the batches to take as they come, until the part is read or
    // the first refusal; then the outcome as load_on_this_thread gives it.
    bool run(IOCONTEXT* c, A_CT_base* root)
    {
        std::string why;
        std::exception_ptr thrown;
        std::optional<int> refused; // the line of the refused batch
        std::unique_lock lock(mutex_);
        for (;;) {
            to_taker_.wait(lock, [this] { return head_ || !ready_.empty() || done_; });
            // Batches before a second element of the name come before its head.
            if (ready_.empty() && head_) {
                TreeNode* head = std::exchange(head_, nullptr);
                lock.unlock();
                bool ok = false;
                try {
                    ok = begin_batches(io_, c, root, in_, head, why);
                } catch (...) {
                    thrown = std::current_exception();
                }
                lock.lock();
                answer_ = ok;
                to_parser_.notify_one();
                continue;
            }
            if (ready_.empty())
                break; // done
            taking_ = std::move(ready_.front());
            ready_.pop_front();
            to_typer_.notify_one();
            lock.unlock();
            Batch* batch = taking_.get();
            add_notes(*c, batch->ctx);
            if (!batch->why.empty())
                why = batch->why;
            bool ok = false;
            if (batch->thrown)
                thrown = batch->thrown;
            else if (batch->plain) {
                try {
                    ok = in_.take_plain(batch->nodes);
                } catch (...) {
                    thrown = std::current_exception();
                }
            } else if (batch->object) {
                try {
                    ok = in_.take(batch->object);
                } catch (...) {
                    thrown = std::current_exception();
                }
            }
            const int line = batch->line;
            lock.lock();
            spend(std::exchange(batch->scope, nullptr), lock);
            taking_.reset();
            if (!ok) {
                refused = line;
                break;
            }
        }
        lock.unlock();
        stop();
        if (thrown)
            std::rethrow_exception(thrown);
        if (refused) {
            t_error = refused_batch(*refused);
            return end_batches(io_, c, nullptr, root, why);
        }
        if (thrown_)
            std::rethrow_exception(thrown_);
        t_error = error_;
        t_source_failed = source_failed_;
        return end_batches(io_, c, tree_, root, why);
    }

private:
    // A batch read ahead: its scope, its nodes (in that scope), its object (null when the
    // batches' type has none), what its reading noted, why an element failed, the line it ends
    // on, or what its reading threw.
    struct Batch {
        Batch() = default;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch() { destroy(scope); }
        IOSCOPE* scope = nullptr;
        TreeNode* nodes = nullptr;
        std::unique_ptr<flat_batch> flat; // instead of nodes: the children as flat records
        A_CT_base* object = nullptr;
        IOCONTEXT ctx;
        std::string why;
        int line = 0;
        std::exception_ptr thrown;
        bool plain = false; // taken as its nodes: no object was made
    };

    // The parsing thread.
    void read()
    {
        TreeNode* tree = nullptr;
        std::string error;
        std::exception_ptr thrown;
        try {
            tree = read_tree(io_->ct_scope(), source_, options_, error);
        } catch (...) {
            thrown = std::current_exception();
            tree = nullptr;
        }
        // The batch being read when the read stopped goes unread, as on one thread.
        destroy(std::exchange(current_, nullptr));
        std::unique_lock lock(mutex_);
        // The batches handed over are read first: the outcome comes after them.
        parsed_ = true;
        to_typer_.notify_one();
        to_parser_.wait(lock, [this] { return typer_done_; });
        for (IOSCOPE* scope : std::exchange(spent_, {}))
            destroy(scope);
        tree_ = tree;
        error_ = std::move(error);
        if (thrown)
            thrown_ = thrown;
        done_ = true;
        to_taker_.notify_one();
    }

    // The thread that reads the batches' nodes into their objects, in the order parsed.
    void type()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            to_typer_.wait(lock, [this] { return stop_ || !parsed_queue_.empty() || parsed_; });
            if (stop_ || parsed_queue_.empty())
                break;
            std::unique_ptr<Batch> batch = std::move(parsed_queue_.front());
            parsed_queue_.pop_front();
            typing_ = true;
            to_parser_.notify_one();
            lock.unlock();
            try {
                if (batch->flat && in_.plain_flat(*batch->flat))
                    batch->plain = true;
                else {
                    if (batch->flat)
                        batch->nodes = flat_nodes(batch->scope->ct_scope(), *batch->flat);
                    if (takes_plain(in_, batch->nodes))
                        batch->plain = true;
                    else
                        batch->object = read_batch(batch->scope, &batch->ctx, batch->nodes, in_.type_id, batch->why);
                }
            } catch (...) {
                batch->thrown = std::current_exception();
            }
            // On one thread, a batch without an object or whose reading threw is the last.
            const bool more = (batch->object || batch->plain) && !batch->thrown;
            lock.lock();
            to_typer_.wait(lock, [this] { return stop_ || ready_.size() < in_.ahead; });
            typing_ = false;
            // Stopped, the batch is freed with those not taken, once the threads have ended.
            ready_.push_back(std::move(batch));
            if (stop_)
                break;
            to_taker_.notify_one();
            to_parser_.notify_one(); // a head may wait for the batches before it
            if (!more) {
                last_typed_ = true;
                break;
            }
        }
        typer_done_ = true;
        to_parser_.notify_one();
    }

    bool hand_head(TreeNode* head)
    {
        std::unique_lock lock(mutex_);
        // The batches before the head reach the calling thread first.
        to_parser_.wait(lock, [this] { return stop_ || last_typed_ || (parsed_queue_.empty() && !typing_); });
        if (stop_ || last_typed_)
            return false;
        answer_.reset();
        head_ = head;
        to_taker_.notify_one();
        to_parser_.wait(lock, [this] { return answer_.has_value() || stop_; });
        return answer_.value_or(false) && !stop_;
    }

    CTSCOPE* open_batch()
    {
        if (!free_spent())
            return nullptr;
        try {
            current_ = in_.scope();
        } catch (...) {
            thrown_ = std::current_exception();
        }
        return current_ ? current_->ct_scope() : nullptr;
    }

    bool hand_batch(TreeNode* nodes, std::unique_ptr<flat_batch> flat, int line)
    {
        auto batch = std::make_unique<Batch>();
        batch->scope = std::exchange(current_, nullptr);
        batch->nodes = nodes;
        batch->flat = std::move(flat);
        batch->line = line;
        {
            std::unique_lock lock(mutex_);
            to_parser_.wait(lock, [this] { return stop_ || last_typed_ || parsed_queue_.empty(); });
            if (!stop_ && !last_typed_) {
                parsed_queue_.push_back(std::move(batch));
                to_typer_.notify_one();
            }
        }
        if (batch)
            return false; // not handed over: freed here, where it was made
        return free_spent();
    }

    // Frees the scopes of the batches taken; false once no more batches are wanted.
    bool free_spent()
    {
        std::vector<IOSCOPE*> spent;
        {
            std::lock_guard lock(mutex_);
            if (spent_.empty())
                return !stop_ && !last_typed_;
            spent.swap(spent_);
        }
        for (IOSCOPE* scope : spent)
            destroy(scope);
        std::lock_guard lock(mutex_);
        return !stop_ && !last_typed_;
    }

    // A taken batch's scope: freed on the parsing thread while it runs (where scopes are made),
    // else at once.
    void spend(IOSCOPE* scope, std::unique_lock<std::mutex>& lock)
    {
        if (!done_) {
            spent_.push_back(scope);
            return;
        }
        lock.unlock();
        destroy(scope);
        lock.lock();
    }

    // Stops the threads and frees the batches they read that were not taken.
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        to_parser_.notify_all();
        to_typer_.notify_all();
        if (parser_.joinable())
            parser_.join();
        if (typer_.joinable())
            typer_.join();
        taking_.reset();
        parsed_queue_.clear();
        ready_.clear();
        for (IOSCOPE* scope : std::exchange(spent_, {}))
            destroy(scope);
    }

    static void destroy(IOSCOPE* scope)
    {
        if (scope)
            scope->destroy();
    }

    IOSCOPE* const io_;
    Source& source_;
    const batches& in_;
    reader_options options_; // made on the calling thread: the limits as they are now
    batch_hook hook_;
    std::thread typer_;
    std::thread parser_;
    IOSCOPE* current_ = nullptr; // the parsing thread's batch being parsed
    std::unique_ptr<Batch> taking_; // the calling thread's batch being taken

    std::mutex mutex_; // guards what follows
    std::condition_variable to_taker_;
    std::condition_variable to_typer_;
    std::condition_variable to_parser_;
    TreeNode* head_ = nullptr;     // a head waiting for begin
    std::optional<bool> answer_;   // begin's answer to it
    std::deque<std::unique_ptr<Batch>> parsed_queue_; // parsed, waiting to be read into objects
    bool typing_ = false;          // the typing thread holds a batch
    bool last_typed_ = false;      // a batch whose reading failed was handed on: no more are read
    bool parsed_ = false;          // the parsing thread handed its last batch
    bool typer_done_ = false;
    std::deque<std::unique_ptr<Batch>> ready_;
    std::vector<IOSCOPE*> spent_;  // scopes of taken batches, for the parsing thread to free
    bool stop_ = false;
    bool done_ = false;            // the parsing thread ended: what follows holds its outcome
    TreeNode* tree_ = nullptr;
    std::string error_;
    bool source_failed_ = false; // set by the parsing thread before done_
    std::exception_ptr thrown_;    // also, before done_, the parsing thread's own
};
} // namespace

const std::string& last_error()
{
    return t_error;
}

bool last_source_failed()
{
    return t_source_failed;
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream, A_CT_base* root)
{
    t_error.clear();
    t_source_failed = false;
    if (!io || !root)
        return false;
    TreeNode* tree = parse(io, stream);
    if (!tree || !accepts(io, tree, root))
        return false;
    return read_into(io, ctx, tree, root);
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream, A_CT_base* root, const batches& in_batches)
{
    StreamSource source(std::shared_ptr<Stream>(std::shared_ptr<Stream>(), &stream));
    return load_element_here(io, ctx, source, root, in_batches);
}

bool load_element_here(IOSCOPE* io, IOCONTEXT* ctx, Source& stream, A_CT_base* root, const batches& in_batches)
{
    t_error.clear();
    t_source_failed = false;
    if (!io || !root || !in_batches.scope || !in_batches.take || !in_batches.size)
        return false;
    IOCONTEXT own;
    IOCONTEXT* c = ctx ? ctx : &own;
    if (in_batches.ahead) {
        ReadAhead ahead(io, stream, in_batches);
        if (ahead.start())
            return ahead.run(c, root);
    }
    return load_on_this_thread(io, c, stream, root, in_batches);
}

void set_thread_failure_for_testing(bool fail)
{
    g_thread_failure = fail;
}

void set_split_workers_for_testing(int workers)
{
    g_split_workers = workers;
}

std::uint64_t batches_parsed_apart_for_testing()
{
    return batches_parsed_apart();
}

A_CT_base* load_element(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream)
{
    t_error.clear();
    t_source_failed = false;
    if (!io)
        return nullptr;
    TreeNode* tree = parse(io, stream);
    if (!tree)
        return nullptr;
    std::uint32_t id = io->catcher() ? io->catcher()->find(tree->name().uri, tree->name().local) : 0;
    A_CT_base* root = id ? io->ct_scope()->create_object(id) : nullptr;
    if (!root) {
        t_error = "no type is known for the document element {" + utf8(tree->name().uri) + "}" + utf8(tree->name().local);
        return nullptr;
    }
    return read_into(io, ctx, tree, root) ? root : nullptr;
}

bool save_element(IOSCOPE* io, IOCONTEXT* ctx, const qname* name, A_CT_base* root, Stream& stream)
{
    t_error.clear();
    t_source_failed = false;
    if (!io || !root)
        return false;
    std::u16string_view uri, prefix, local;
    if (!name)
        name = root->info().name;
    if (name) {
        uri = name->uri;
        prefix = name->prefix;
        local = name->local;
    } else if (!io->catcher() || !io->catcher()->element_of(root->type_id(), uri, local)) {
        t_error = "the root has no element name";
        return false;
    }
    IOCONTEXT own;
    IOCONTEXT* c = ctx ? ctx : &own;
    const IOCONTEXT saved = *c;
    // The elements go out as the handlers make them; only where that cannot give the same bytes
    // is the part written again from a whole tree (the handlers write the same for the same objects).
    for (bool whole : {false, true}) {
        std::uint32_t before = c->failures;
        std::optional<Emitter> emitter;
        A_node* node;
        if (whole) {
            node = create_node(io, nullptr, uri, prefix, local);
        } else {
            emitter.emplace(io);
            node = emitter->root(uri, prefix, local);
        }
        A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
        if (!h) {
            t_error = "no handler for the type of the root";
            return false;
        }
        int result = h->write(c, root, node);
        h->release();
        if (result != 0 || c->failures != before) {
            t_error = "an element could not be written";
            return false;
        }
        if (whole) {
            write_tree(io, static_cast<TreeNode*>(node), stream);
            ++t_counts.rebuilt;
            return true;
        }
        if (emitter->finish(stream)) {
            ++t_counts.streamed;
            return true;
        }
        *c = saved;
    }
    return false;
}

const save_counts& saves()
{
    return t_counts;
}

void append_escaped_text(std::string& out, std::u16string_view text, bool attribute)
{
    append_escaped(out, text, attribute);
}

A_node* load_node_tree(IOSCOPE* io, IOCONTEXT*, Stream& stream)
{
    t_error.clear();
    t_source_failed = false;
    return io ? parse(io, stream) : nullptr;
}

A_node* vml_load_node_tree(IOSCOPE* io, IOCONTEXT* ctx, Stream& stream)
{
    return load_node_tree(io, ctx, stream);
}

bool vml_save_node_tree(IOSCOPE* io, IOCONTEXT*, A_node* root, Stream& stream)
{
    t_error.clear();
    t_source_failed = false;
    if (!io || !root || !root->is_output())
        return false;
    write_tree(io, static_cast<TreeNode*>(root), stream);
    return true;
}

} // namespace xmlbind::sax
