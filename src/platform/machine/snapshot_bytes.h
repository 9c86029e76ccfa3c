// Plain values written to bytes and read back, for a checkpoint of the
// machine and the program: the same build reads what it wrote, so a value
// that is trivially copyable is taken as its bytes. A reader that runs short
// or meets a size beyond reason stops, and says so through ok().
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class SnapshotWriter {
public:
    template <class T> void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* first = reinterpret_cast<const char*>(&value);
        bytes.append(first, sizeof value);
    }
    void putText(std::string_view text)
    {
        put(static_cast<std::uint64_t>(text.size()));
        bytes.append(text);
    }
    void putBytes(const std::vector<std::uint8_t>& data)
    {
        putText({reinterpret_cast<const char*>(data.data()), data.size()});
    }
    std::string bytes;
};

class SnapshotReader {
public:
    explicit SnapshotReader(std::string_view bytes) : rest(bytes) {}
    template <class T> void get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!take(sizeof value))
            return;
        std::memcpy(&value, taken.data(), sizeof value);
    }
    void getText(std::string& text)
    {
        std::uint64_t size = 0;
        get(size);
        if (take(size))
            text.assign(taken);
    }
    void getBytes(std::vector<std::uint8_t>& data)
    {
        std::uint64_t size = 0;
        get(size);
        if (take(size))
            data.assign(taken.begin(), taken.end());
    }
    // True while every read found its bytes.
    bool ok() const { return good; }
    bool atEnd() const { return rest.empty(); }

private:
    bool take(std::uint64_t size)
    {
        if (!good || size > rest.size()) {
            good = false;
            return false;
        }
        taken = rest.substr(0, size);
        rest.remove_prefix(size);
        return true;
    }
    std::string_view rest, taken;
    bool good = true;
};
