// A journal read from a byte offset on, as a store that keeps it in parts
// hands it over (the part a checkpoint stands past need never be read). Its
// positions are the whole journal's: a seek or a tell counts from the
// journal's first byte, and a position before the text's first byte cannot
// be reached.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace journal_tail_detail {

struct OffsetTextBuffer : std::streambuf {
    std::string text;
    std::int64_t base = 0;  // the journal's byte at text[0]

    void set(std::string newText, std::int64_t newBase)
    {
        text = std::move(newText);
        base = newBase;
        char* first = text.data();
        setg(first, first, first + text.size());
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type size = static_cast<off_type>(text.size());
        off_type at = offset;
        if (dir == std::ios_base::beg)
            at -= static_cast<off_type>(base);
        else if (dir == std::ios_base::cur)
            at += gptr() - eback();
        else
            at += size;
        if (at < 0 || at > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(static_cast<off_type>(base) + at);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

}  // namespace journal_tail_detail

class JournalTail : private journal_tail_detail::OffsetTextBuffer, public std::istream {
public:
    JournalTail() : std::istream(static_cast<std::streambuf*>(this)) {}
    JournalTail(const JournalTail&) = delete;
    JournalTail& operator=(const JournalTail&) = delete;

    // The text, beginning at the journal's byte `from`; read from its start.
    void str(std::string newText, std::int64_t from = 0)
    {
        set(std::move(newText), from);
        clear();
    }
    const std::string& str() const { return text; }
    // The journal's byte the text begins at.
    std::int64_t base() const { return OffsetTextBuffer::base; }
};
