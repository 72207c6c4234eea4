// An instruction's words read into its mnemonic, mode and operand; its size
// in each pass and its bytes and trace entry in the last.

#include <cstdio>
#include <cstring>

#include "asm/assembly.h"

namespace assembly {

namespace {

// The errors found both where an instruction is read and where its mode is
// final.
const char *const cross_only = "\"cross\" is only for a read in abx, aby or izy, or a taken branch";
const char *const zero_page_only = "(V,X) and (V),Y take a zero-page address";

text lacks_mode(const mnemonic_info &m, address_mode mode) {
    return text(m.name) + " has no " + mode_name(mode) + " mode";
}

// Takes the index letter in either case. A bare ",x" passes too, so whoever strips the two
// characters must still check that something is left before them.
bool ends_with_index(std::string_view v, char index) {
    return v.size() >= 2 && v[v.size() - 2] == ',' && lower_case(v.back()) == index;
}

// Whether the words from first on stand one blank apart in the text they
// are cut from, as they do most often.
bool one_blank_apart(const std::vector<std::string_view> &w, std::size_t first) {
    // Works only because the words are views into one text: the span from the first word's start
    // to the last one's end is then the original with its blanks.
    const char *const from = w[first].data();
    const std::string_view all(from,
                               static_cast<std::size_t>(w.back().data() + w.back().size() - from));
    // One blank for each gap plus the words' lengths: "lda #1" gives 1 + 3 + 2 = 6, the length of
    // its span, while a second blank makes the span 7. A tab is as long as a blank, so it is
    // looked for separately.
    std::size_t length = w.size() - first - 1;
    for (std::size_t k = first; k < w.size(); ++k)
        length += w[k].size();
    return length == all.size() && all.find('\t') == std::string_view::npos;
}

} // namespace

// The trailing words "taken" and "cross" are the trace's flags; the first
// word after the mnemonic always starts the operand. forced is the
// operand's size that the mnemonic's "+1" or "+2" gives (0: none).
bool assembler::read_instruction(const std::vector<std::string_view> &w, std::size_t first,
                                 statement &s, mnemonic_id m, std::uint8_t forced) {
    instruction_statement &ins = add(instructions, s, statement_kind::instruction);
    ins.mnemonic = m;
    ins.forced = forced;
    const mnemonic_info &info = info_of(m);
    std::size_t end = w.size();
    // Flags are taken off the end in either order, and what is left in front of end is the
    // operand.
    while (end > first + 2 && (same_word(w[end - 1], "taken") || same_word(w[end - 1], "cross"))) {
        bool &flag = same_word(w[end - 1], "taken") ? ins.taken : ins.cross;
        if (flag)
            return fail(s, "a flag is given twice");
        flag = true;
        --end;
    }
    if (info.kind == op_kind::jam && why == purpose::trace)
        return fail(s, "jam stops the CPU");
    if (why == purpose::run) {
        if (is_interrupt_entry(m))
            return fail(s, "an interrupt is no instruction of a run");
        if (ins.taken || ins.cross)
            return fail(s, "a run decides \"taken\" and \"cross\" itself");
    }
    // Only the mnemonic is left. The accumulator is tried before the implied mode, so "asl" alone
    // means "asl a".
    if (end == first + 1) {
        if (info.kind == op_kind::branch)
            return fail(s, "a branch needs its target");
        ins.form = operand_form::fixed;
        if (has_mode(m, address_mode::acc))
            ins.mode = address_mode::acc;
        else if (has_mode(m, address_mode::imp))
            ins.mode = address_mode::imp;
        else
            return fail(s, "an operand is missing");
    } else {
        // The operand's size forced: 64tass's "@b" and "@w" before it, ca65's
        // "z:" and "a:" at its start.
        std::size_t from = first + 1;
        // A size word counts only with another word after it; alone it stays the operand. It
        // replaces the size that the mnemonic gave, as the prefix below does too.
        if (end > from + 1 && (same_word(w[from], "@b") || same_word(w[from], "@w")))
            ins.forced = lower_case(w[from++][1]) == 'w' ? 2 : 1;
        std::string_view op = joined(w, from, end);
        // "a:$12" becomes "$12" with two bytes forced. The length test makes sure that at least
        // one character remains for read_operand.
        if (op.size() > 2 && op[1] == ':' &&
            (lower_case(op[0]) == 'a' || lower_case(op[0]) == 'z')) {
            ins.forced = lower_case(op[0]) == 'a' ? 2 : 1;
            op.remove_prefix(2);
        }
        if (op.size() > 2 && op[0] == '@' && std::strchr("bwlBWL", op[1]) != nullptr &&
            ins.forced == 0) { // read as 64tass's, unless the source turns out ca65's
            // Kept with its "@" still on, since read_glued_names may read it again as a name. The
            // index recorded has to be the one at which s ends up in statements, because the
            // operand is looked up by it there.
            glued_sizes.push_back({statements.size(), op});
            ins.forced = lower_case(op[1]) == 'b' ? 1 : 2;
            op.remove_prefix(2);
        }
        if (!read_operand(op, s, ins))
            return false;
    }
    // A direct operand may still turn out to be zero page, where no page is crossed. Its absolute
    // mode is asked about here, so "lda name,x cross" passes for now, and emit_instruction asks
    // again once the mode is final.
    const bool indexed_read =
        reads_across_pages(info.kind, ins.form == operand_form::direct ? ins.absolute : ins.mode);
    if (ins.taken && info.kind != op_kind::branch)
        return fail(s, "\"taken\" is only for a branch");
    if (ins.cross && !indexed_read && !ins.taken)
        return fail(s, cross_only);
    // An offset into the statement's source, which holds only while the words are views into that
    // same source. emit_instruction cuts the listing from it.
    ins.code_from = static_cast<std::uint32_t>(w[first].data() - s.source.data());
    ins.spaced = one_blank_apart(w, first);
    return true;
}

// Sets the mode, or for a direct operand a pair of modes for mode_of to choose from. The mnemonic
// and the forced size must be set beforehand, and op must not be empty, as its first character is
// looked at unchecked.
bool assembler::read_operand(std::string_view op, const statement &s, instruction_statement &ins) {
    const mnemonic_info &info = info_of(ins.mnemonic);
    bool takes_one = false; // has a mode after imp and acc
    // Relies on the order of address_mode: the modes with an operand run from imm to rel without a
    // gap.
    for (int m = static_cast<int>(address_mode::imm); m <= static_cast<int>(address_mode::rel); ++m)
        takes_one = takes_one || has_mode(ins.mnemonic, static_cast<address_mode>(m));
    if (!takes_one)
        return fail(s, "takes no operand");
    ins.form = operand_form::fixed;
    if (info.kind == op_kind::branch) {
        ins.mode = address_mode::rel;
        ins.has_operand = why == purpose::run; // the trace does not look at it
        return !ins.has_operand || read_value(op, s, ins.value);
    }
    // For a mnemonic without an accumulator mode, "a" goes on to be read as an ordinary name.
    if (same_word(op, "a") && has_mode(ins.mnemonic, address_mode::acc)) {
        ins.mode = address_mode::acc;
        return true;
    }
    ins.has_operand = true;
    if (op[0] == '#') {
        if (op.size() < 2)
            return fail(s, "\"#\" needs a value after it");
        if (!has_mode(ins.mnemonic, address_mode::imm))
            return fail(s, lacks_mode(info, address_mode::imm));
        ins.mode = address_mode::imm;
        return read_value(op.substr(1), s, ins.value);
    }
    if (op[0] == '(') {
        const char *indirect_form = "an indirect operand is (V,X), (V),Y or (V)";
        const std::size_t close = closing(op);
        if (close == std::string_view::npos)
            return fail(s, indirect_form);
        std::string_view inner = op.substr(1, close - 1);
        const std::string_view after = op.substr(close + 1);
        address_mode mode = address_mode::ind;
        bool indirect = true;
        // The index stands inside the parentheses for "($12,x)", which leaves "$12" as the value,
        // and outside them for "($12),y", where after is ",y".
        if (after.empty() && ends_with_index(inner, 'x')) {
            mode = address_mode::izx;
            inner.remove_suffix(2);
        } else if (after.size() == 2 && ends_with_index(after, 'y')) {
            mode = address_mode::izy;
        } else if (after.size() == 2 && ends_with_index(after, 'x')) {
            return fail(s, indirect_form);
        } else if (!after.empty()) {
            indirect = false; // "(2+3)*4": parentheses that only group
        }
        if (indirect) {
            if (inner.empty() || is_list(inner))
                return fail(s, indirect_form);
            if (!read_value(inner, s, ins.value))
                return false;
            // A lone number is judged by how it is written, so "($0012),y" fails although its
            // value is 18. Other expressions have no value yet; emit_instruction checks theirs.
            if (mode != address_mode::ind && ins.value.lone_number && !ins.value.zero_page_form)
                return fail(s, zero_page_only);
            if (!has_mode(ins.mnemonic, mode))
                return fail(s, lacks_mode(info, mode));
            ins.mode = mode;
            return true;
        }
    }
    std::string_view v = op;
    // Both widths are noted first, then narrowed down by what the mnemonic has and by the size
    // forced.
    ins.mode = address_mode::zp;
    ins.absolute = address_mode::abs;
    if (ends_with_index(v, 'x')) {
        ins.mode = address_mode::zpx;
        ins.absolute = address_mode::abx;
        v.remove_suffix(2);
    } else if (ends_with_index(v, 'y')) {
        ins.mode = address_mode::zpy;
        ins.absolute = address_mode::aby;
        v.remove_suffix(2);
    }
    if (v.empty() || is_list(v))
        return fail(s, "an operand is V, V,X or V,Y, and V holds no \",\"");
    if (!read_value(v, s, ins.value))
        return false;
    // A forced single byte rules out absolute only where a zero-page mode exists. "sta $12,y" has
    // none, so it becomes absolute with or without the force.
    const bool zero_page = has_mode(ins.mnemonic, ins.mode) && ins.forced != 2;
    const bool absolute = has_mode(ins.mnemonic, ins.absolute) && (ins.forced != 1 || !zero_page);
    // The choice is final here and the form stays fixed: "$12" takes zero page if the mnemonic has
    // it, "$0012" takes absolute, whatever their equal values.
    if (ins.value.lone_number || ins.forced != 0) { // decided by its form, or forced
        if (!((ins.value.zero_page_form || ins.forced == 1) && zero_page)) {
            if (!absolute)
                return fail(s, lacks_mode(info, ins.absolute));
            ins.mode = ins.absolute;
        }
        return true;
    }
    // One of the two modes is enough to go on. "stx name,y" has only the zero-page one; should
    // name exceed 255, mode_of answers absolute and emit_instruction reports the missing mode.
    if (!zero_page && !absolute)
        return fail(s, lacks_mode(info, ins.absolute));
    if (!zero_page) // absolute whatever the value: no pass needs to know it
        ins.mode = ins.absolute;
    else
        ins.form = operand_form::direct;
    return true;
}

// Zero page where the value is known to lie in page 0 and the mnemonic has
// that mode; else absolute.
address_mode assembler::mode_of(const instruction_statement &ins, const ::value &v) const {
    if (ins.form != operand_form::direct)
        return ins.mode;
    // A name not yet known counts as absolute, so the instruction takes 3 bytes until a pass finds
    // the value in 0 to 255, and then 2.
    const bool page_zero =
        ins.forced == 0 ? v.known && v.number >= 0 && v.number <= 255 : ins.forced == 1;
    return page_zero && has_mode(ins.mnemonic, ins.mode) ? ins.mode : ins.absolute;
}

// Only a direct operand's size depends on its value, so the others are not valued. The outcome of
// valuing is not looked at here: emit_instruction is where a failure ends the work.
std::int64_t assembler::size_of_instruction(const statement &s) {
    const instruction_statement &ins = of(instructions, s);
    if (is_interrupt_entry(ins.mnemonic))
        return 0;
    ::value v{false, 0};
    if (ins.form == operand_form::direct)
        value(s, ins.value, v);
    return 1 + operand_size(mode_of(ins, v));
}

// The instruction's bytes, and its entry for the trace.
bool assembler::emit_instruction(const statement &s) {
    const instruction_statement &ins = of(instructions, s);
    ::value v{false, 0};
    // A branch in a trace has no operand read, so v stays unknown with number 0 and its
    // displacement is written as 0.
    if (ins.has_operand && !final_value(s, ins.value, v))
        return false;
    const std::int64_t at = s.address;
    const address_mode mode = mode_of(ins, v);
    const mnemonic_info &info = info_of(ins.mnemonic);
    // Needed for direct operands, whose mode is settled only now by their value; the check of
    // "cross" below is repeated for the same reason.
    if (!has_mode(ins.mnemonic, mode))
        return fail(s, lacks_mode(info, mode));
    if (ins.cross && !ins.taken && !reads_across_pages(info.kind, mode))
        return fail(s, cross_only);
    // An interrupt's entry puts no bytes, in keeping with its size of 0, but still gets its entry
    // in the trace.
    if (!is_interrupt_entry(ins.mnemonic)) {
        std::uint8_t byte = 0;
        encode(ins.mnemonic, mode, byte);
        std::int64_t operand = v.number;
        if (mode == address_mode::rel && ins.has_operand) {
            // Counted from the instruction after the branch, 2 bytes on: at $1000, a target of
            // $1010 gives 14 and a target of $1000 gives -2.
            operand = v.number - (at + 2);
            if (operand < -128 || operand > 127) {
                char message[80];
                std::snprintf(message, sizeof message,
                              "the branch's target is %lld bytes away, past -128 to 127",
                              static_cast<long long>(operand));
                return fail(s, message);
            }
        }
        if (v.known && (mode == address_mode::izx || mode == address_mode::izy) &&
            (v.number < 0 || v.number > 255))
            return fail(s, zero_page_only);
        const int size = operand_size(mode);
        if ((v.known && !fits(s, operand, size)) || !put(at, byte, s))
            return false;
        // Low byte first: $1234 is put as $34, $12. A backward branch's -2 is cut to $fe.
        for (int b = 0; b < size; ++b)
            if (!put(at + 1 + b, static_cast<std::uint8_t>(operand >> (8 * b)), s))
                return false;
    }
    // A run lists none of them: it keeps the first's entry alone, where it
    // starts.
    if (why == purpose::run && !out.instructions.empty())
        return true;
    // Its words one blank apart, for the trace's listing.
    const std::string_view code = s.source.substr(ins.code_from);
    if (!ins.spaced)
        split_words(code, shown_words);
    instruction entry{ins.spaced ? text(code) : join(shown_words, 0, " "),
                      s.line,
                      static_cast<std::uint16_t>(at & 0xffff),
                      ins.mnemonic,
                      mode,
                      {},
                      0};
    const char *accesses = accesses_of(info.kind, mode);
    const std::size_t n = std::strlen(accesses);
    // Each flag counts as one more cycle, shown as a read after the mode's own accesses: a taken
    // branch that crosses a page gets two. The copy leaves out the terminator, which is therefore
    // set after the added reads.
    const int added = ins.taken + ins.cross;
    std::memcpy(entry.accesses, accesses, n);
    std::memset(entry.accesses + n, 'R', static_cast<std::size_t>(added));
    entry.accesses[n + static_cast<std::size_t>(added)] = '\0';
    entry.access_count = static_cast<int>(n) + added;
    out.instructions.push_back(std::move(entry));
    return true;
}

// Where "@" starts local names, the operands taken for a size and a value are read again whole.
// This has to come before place_sections or place_segments reorders the statements, since the
// operands are found by index.
bool assembler::read_glued_names() {
    if (!at_labels)
        return true;
    for (const glued_size &g : glued_sizes) {
        const statement &s = statements[g.statement];
        instruction_statement &ins = of(instructions, s);
        // The size came from the "@" reading alone, as only operands with no other size were
        // recorded. Left in place, it would still force the mode in read_operand.
        ins.forced = 0;
        if (!read_operand(g.operand, s, ins))
            return false;
    }
    return true;
}

} // namespace assembly
