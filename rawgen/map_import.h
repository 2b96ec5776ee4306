// The MAP converter: a text map file becomes one map raw entry file, an
// 80-byte table of ten section positions and lengths followed by the
// sections' records, written to base + ".DRI".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "common/files.h"
#include "rawgen/convertible_name.h"

namespace wad::rawgen {

// True when the raw entry file was written; false when the text was refused
// (it ends before "[END]", or holds a line where a section header is due
// that is no header). A record line with too few fields throws the scanning
// error naming the file and the line.
bool import_map(const ConvertibleName& name, Console& console);

// What a map text becomes, made in memory: the raw entry file's bytes, and
// the console lines (or the failure) in order, each with the count of bytes
// written before it.
struct PreparedMap {
    struct Event {
        std::size_t at;
        std::string text;
        std::optional<Failure> failure;  // the conversion ended with it here
    };
    std::vector<std::uint8_t> data;
    std::vector<Event> events;
    bool finished = false;  // the text was whole and the table written
    // A conversion read from its file that gave up when its data would have
    // passed the limit: nothing else is kept but the file, to be read again
    // from its start.
    std::shared_ptr<InputFile> abandoned_text;
};

// The conversion of a map text already read; touches no file.
PreparedMap prepare_map(const ConvertibleName& name, const std::vector<std::uint8_t>& text);
// The conversion of a map text read from its open file as it goes, kept in
// memory up to `data_limit` bytes of raw entry data; past that it is
// abandoned (so memory stays bounded for a text of any size).
PreparedMap prepare_map(const ConvertibleName& name, std::shared_ptr<InputFile> text, std::size_t data_limit);

// The same run of the converter as import_map for a file read ahead: the
// console text, the raw entry file's writes and the result are the same.
bool import_prepared_map(const ConvertibleName& name, Console& console, const std::function<PreparedMap()>& take);

}  // namespace wad::rawgen
