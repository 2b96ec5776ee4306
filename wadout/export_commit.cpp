// Each kind of job's commit: the writers of entries and the text map file.
#include "wadout/export_commit.h"

#include "common/console_run.h"
#include "common/failure.h"
#include "wadout/entry_export.h"
#include "wadout/picture_export.h"
#include "wadout/raw_export.h"
#include "wadout/sound_export.h"
#include "wadout/texture_export.h"

namespace wad::wadout {

void ExportCommit::report(const Failure& refusal) {
    print_failure(console_, refusal, false);  // printed also under -q
    refused_ = true;
}

void ExportCommit::commit(const EntryJob& job, EntryOutput& output) {
    switch (job.kind) {
        case EntryJob::Kind::map_begin: return begin_map(job);
        case EntryJob::Kind::map_piece:
            if (map_) map_->write_piece(job.record, output.text, job.last_piece, job.cut_short);
            return;
        case EntryJob::Kind::map_end:
            if (map_) map_->finish(job.left_out);
            map_.reset();
            return;
        case EntryJob::Kind::refusal: return report(*job.refusal);
        default:
            try {
                export_entry(job, output);
            } catch (const Failure& failure) {
                if (!failure.is_refusal()) throw;
                report(failure);  // the walk goes on with the next entry
            }
    }
}

void ExportCommit::export_entry(const EntryJob& job, EntryOutput& output) {
    const ExportedEntry entry{archive_, job.record, job.name, settings_, console_, outputs_};
    switch (job.kind) {
        case EntryJob::Kind::sound: return export_sound(entry, job.sound);
        case EntryJob::Kind::music: export_music(entry); return;
        case EntryJob::Kind::flat: return export_flat(entry, job, output);
        case EntryJob::Kind::texture_text:
            // Bytes that are not of the texture format go on as any entry.
            if (export_texture_text(entry)) return;
            [[fallthrough]];
        case EntryJob::Kind::picture:
            // What the picture test found not to be a picture goes raw.
            if (output.decode != PictureDecode::not_a_picture) return export_picture(entry, job, output);
            return export_raw(entry);
        default: return export_raw(entry);
    }
}

// A map whose file another map of this run wrote is refused: its sections
// and its end pass without a file.
void ExportCommit::begin_map(const EntryJob& job) {
    try {
        map_.emplace(job.name, settings_, console_, outputs_);
    } catch (const Failure& failure) {
        if (!failure.is_refusal()) throw;
        report(failure);
    }
}

}  // namespace wad::wadout
