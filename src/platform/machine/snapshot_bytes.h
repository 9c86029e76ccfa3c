// Plain values written to bytes and read back, for a checkpoint of the
// machine and the program: the same build reads what it wrote, so a value
// that is trivially copyable and has no padding is taken as its bytes (a
// padded one would carry whatever its padding held, and two equal states
// would not be the same bytes); others go field by field. A reader that runs short
// or meets a size beyond reason stops, and says so through ok().
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class SnapshotWriter {
public:
    template <class T> void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && unpadded<T>());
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
    // Whether it has a value, and the value or T's default.
    template <class T> void putOptional(const std::optional<T>& value)
    {
        put(value.has_value());
        put(value.value_or(T{}));
    }
    std::string bytes;

    // Every byte of a T is of its value (a double's too).
    template <class T> static constexpr bool unpadded()
    {
        if constexpr (IsArray<T>::value)
            return unpadded<typename T::value_type>();
        else
            return std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>;
    }

private:
    template <class T> struct IsArray : std::false_type {
    };
    template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {
    };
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
    template <class T> void getOptional(std::optional<T>& value)
    {
        bool has = false;
        T read{};
        get(has);
        get(read);
        value.reset();
        if (has)
            value = read;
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
