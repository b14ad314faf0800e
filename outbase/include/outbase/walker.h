// One output pass: a processor's calls for every element of the run's element trees in
// document order, with the context path and the format style of every open element.
#pragma once

#include <deque>
#include <utility>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "core/cref.h"
#include "outbase/ctxpath.h"
#include "outbase/outmsg.h"
#include "outbase/output.h"
#include "tramlet/atxtree.h"

// Walks an element tree in document order and calls the processor at the start and end of each
// element it visits. run() fills the style sheet if needed and hands the first file to walk(),
// which brackets the tree with the document-level calls; visit() and visit_children() recurse
// through the elements. The context path and the style stack grow and shrink together, so the last
// entry of each belongs to the innermost open element. An included file is walked by a copy of the
// walker that shares the output and the style sheet.
template <class P>
class gTreeWalker : public gOutput {
public:
    using SS = typename P::style_sheet_type;
    using O = typename P::output_type;
    using style_ref = decltype(std::declval<SS&>().find_style(gContextPath()));
    using iterator = gAtxTree::iterator;
    using call = bool (P::*)(gTreeWalker&, const iterator&);

    // The sheet starts empty, which makes run() read the script; a nested walk replaces it through
    // copy_state().
    explicit gTreeWalker(O& out)
        : gOutput(static_cast<const gOutput&>(out)),
          output(&out),
          processor(new P(out)),
          infile_line_(0),
          start_call(&P::start_element),
          end_call(&P::end_element),
          style_sheet(new SS) {}
    // Shares the output, processor and sheet by reference. The look-up cache is left out, so the
    // copy begins with an empty one.
    gTreeWalker(const gTreeWalker& other)
        : gOutput(other),
          output(other.output),
          processor(other.processor),
          context_path(other.context_path),
          infile_line_(other.infile_line_),
          infile_(other.infile_),
          outfile_(other.outfile_),
          tree_(other.tree_),
          cur_file(other.cur_file),
          start_call(other.start_call),
          end_call(other.end_call),
          style_sheet(other.style_sheet),
          style_stack(other.style_stack),
          ssfile_(other.ssfile_) {}
    gTreeWalker& operator=(const gTreeWalker&) = delete;
    ~gTreeWalker() override = default;

    gString infile() override {
        return has_walker() ? current_walker().infile() : gString(infile_);
    }
    int infile_line() override {
        return has_walker() ? current_walker().infile_line() : infile_line_;
    }
    gString outfile() override {
        return has_walker() ? current_walker().outfile() : gString(outfile_);
    }
    gString ssfile() override { return ssfile_; }
    // Gives the script line of the innermost open element's style, and throws when no element is
    // open.
    int ssfile_line() override {
        if (has_walker())
            return current_walker().ssfile_line();
        if (style_stack.empty())
            throw gExcNoInfoAvail(Outbase::txt_no_style_def);
        return style_stack.back()->line;
    }

    // Loads the transformation script while the sheet is empty, then walks the master file.
    virtual bool run() {
        check_break();
        if (style_sheet->empty()) {
            ssfile_ = Outbase::target_setting("cur_qlt");
            if (!style_sheet->read_script(ssfile_))
                return false;
        }
        return walk(atx_files.empty() ? gString() : gString(atx_files.front().path));
    }

    bool walk(const gString& name) {
        processor = new P(*output);
        context_path.clear();
        style_stack.clear();
        // The cache recognises a sheet only by its address, so entries made before the sheet was
        // filled or changed would go unnoticed.
        styles_.clear();
        auto entry = atx_files.FindAtxFileName(name);
        if (entry == atx_files.end()) {
            Msg::log(Msg::error, Outbase::msg_unknown_atx_file, name);
            return false;
        }
        cur_file = entry;
        infile_ = entry->path;
        outfile_ = entry->outfile;
        Msg::log() << "  " << infile_ << std::endl;
        tree_ = entry->tree;
        bool ok = processor->begin_doc(*this);
        check_break();
        // The call stands before "&& ok" so that it runs even after an earlier step has failed;
        // the result still remembers the failure.
        ok = processor->finish(*this) && ok;
        check_break();
        ok = processor->process(*this) && ok;
        check_break();
        if (tree_ && !tree_->empty()) {
            iterator it = tree_->begin();
            for (;;) {
                ok = visit(it) && ok;
                if (it.is_last_sibling())
                    break;
                it.skip_children();
                if (it == tree_->end())
                    break;
            }
        }
        ok = processor->end_doc(*this) && ok;
        infile_ = gPathstring();
        return ok;
    }

    // Leaves the iterator on the element it was given, which the sibling loops rely on. For a text
    // two levels below a top element, a walk started by walk() holds three path entries and three
    // styles during the text's calls, and two of each afterwards.
    bool visit(iterator& it) {
        check_break();
        const cRef<gAtxSe> se = *it;
        // An empty text has nothing for the words of its context to stand around.
        if (se->GetIndex() == PlainText && se->GetText().empty())
            return true;
        // The switch comes before the element's own start call and is undone after its end call,
        // so both go to do_start and do_end.
        const bool hiera = se->GetIndex() == Classhierarchy;
        if (hiera) {
            start_call = &P::do_start;
            end_call = &P::do_end;
        }
        infile_line_ = se->GetLineNo();
        context_path.append(Outbase::path_element(*se));
        style_stack.push_back(styles_.find(*style_sheet, context_path));
        // Holds the processor for the whole visit: the end call reaches the same object as the
        // start call even if the member is replaced in between.
        cRef<P> proc(processor);
        bool ok = ((*proc).*start_call)(*this, it);
        if (se->GetIndex() == Incl_atx) {
            cRef<gTreeWalker> copy(new gTreeWalker(*this));
            // From here this walker's position questions are answered by the nested walk. That
            // walk clears its own path and styles, so contexts in the included file begin at that
            // file's top elements.
            push_walker(*copy);
            ok = copy->walk(se->GetParm(0)) && ok;
        } else if (it.has_children() && style_stack.back()->process_children) {
            ++it;
            ok = visit_children(it) && ok;
        }
        ok = ((*proc).*end_call)(*this, it) && ok;
        style_stack.pop_back();
        context_path.remove_last();
        if (hiera) {
            start_call = &P::start_element;
            end_call = &P::end_element;
        }
        return ok;
    }

    // Expects the iterator on a first child and brings it back to the parent, so that visit() can
    // pass the parent to the end call.
    bool visit_children(iterator& it) {
        bool ok = true;
        for (;;) {
            ok = visit(it) && ok;
            if (it.is_last_sibling())
                break;
            it.skip_children();
        }
        it.to_parent();
        return ok;
    }

    // Takes over the caller's position, style sheet and styles; without_path leaves the
    // context path and the styles out, for a caller that sets its own.
    template <class Q>
    void copy_state(gTreeWalker<Q>& caller, bool without_path = false) {
        if (!caller.style_sheet)
            throw gExcNoInfoAvail(Outbase::txt_no_style_sheet);
        tree_ = caller.tree();
        cur_file = caller.cur_file;
        if (!without_path)
            context_path = caller.context_path;
        // Takes the caller's own line, while the file names come through calls that defer to a
        // walker nested in the caller.
        infile_line_ = caller.infile_line_own();
        infile_ = caller.infile();
        outfile_ = caller.outfile();
        ssfile_ = caller.ssfile();
        style_sheet = caller.style_sheet;
        styles_.clear();
        if (!without_path)
            style_stack.assign(caller.style_stack.begin(), caller.style_stack.end());
    }

    const cRef<gAtxTree>& tree() const { return tree_; }
    int infile_line_own() const { return infile_line_; }
    void set_infile_line(int line) { infile_line_ = line; }

    static void check_break() {
        if (Qapp::user_break)
            throw gExcUserBreak();
    }

    O* output;
    cRef<P> processor;
    gContextPath context_path;

private:
    int infile_line_;
    gPathstring infile_;
    gPathstring outfile_;
    cRef<gAtxTree> tree_;

public:
    gAtxFiles::iterator cur_file;
    call start_call;
    call end_call;
    cRef<SS> style_sheet;
    std::deque<style_ref> style_stack;

private:
    gPathstring ssfile_;
    // Holds plain pointers into the sheet, so it must be cleared whenever the sheet may have
    // changed.
    typename SS::symbol_cache styles_;
};
