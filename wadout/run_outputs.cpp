// The checks made before each output of a wadout run is created.
#include "wadout/run_outputs.h"

#include "common/shown_text.h"
#include "common/failure.h"
#include "common/platform.h"

namespace wad::wadout {

RunOutputs::RunOutputs(const ExportSettings& settings, const InputFile& archive)
    : settings_(settings), archive_(archive.identity()) {
    // The list was read and closed before the archive was opened; its name
    // still leads to it.
    if (settings.batch_run) batch_list_ = identity_of(settings.batch_file);
}

void RunOutputs::refuse_input(const std::string& path) const {
    const auto output = identity_of(path);
    if (!output) return;  // nothing there yet
    if (*output == archive_)
        throw Failure(format_text("Will not overwrite %s: it is the WAD file %s being read", path.c_str(),
                                  settings_.wad_file.c_str()));
    if (batch_list_ && *output == *batch_list_)
        throw Failure(format_text("Will not overwrite %s: it is the batch entry file %s being read", path.c_str(),
                                  settings_.batch_file.c_str()));
}

OutputFile RunOutputs::create(const std::string& path, const char* failure_format) {
    // A file made new cannot be an input: in the usual case (an empty
    // directory) the name is looked up once, and no identity is compared.
    if (!platform::path_exists(path)) {
        auto file = OutputFile::create(path);
        if (!file) throw Failure(format_text(failure_format, shown(path).c_str()), Failure::Kind::quiet_silences);
        return std::move(*file);
    }
    try {
        refuse_input(path);
    } catch (const Failure&) {
        owners_.erase(path);  // nothing was written there
        throw;
    }
    return create_or_fail(path, Creation::replace, Failure::Kind::quiet_silences, failure_format);
}

std::optional<std::string> RunOutputs::claim(const std::string& path, const std::string& owner) {
    const auto [at, added] = owners_.try_emplace(path, owner);
    if (added || at->second == owner) return std::nullopt;  // an entry of the same name replaces its own file
    return at->second;
}

}  // namespace wad::wadout
