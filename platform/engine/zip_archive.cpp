/*
 * Reads ZIP archives with libzip and writes single entries to disk. Opening from memory or from a
 * file ends in the same kind of Archive object, and holding one is what counts as open. Extracting
 * looks the entry up, checks its name, inflates it whole into memory and then hands it to the
 * atomic writer. The count of inflated bytes and its cap belong to the open archive: each open
 * resets both, so a lower cap must be set after opening.
 */
#include "platform/engine/zip_archive.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

#include "platform/engine/atomic_file.h"
#include "platform/engine/settings.h"

namespace engine {

// libzip reads `bytes` in place, so they must outlive `zip`: the destructor body discards the
// handle before the members are destroyed.
struct ZipArchive::Archive {
    std::vector<std::uint8_t> bytes;  // what an archive opened from memory reads
    zip_t* zip = nullptr;

    ~Archive() {
        if (zip != nullptr) zip_discard(zip);  // read-only: nothing to write back
    }
};

namespace {

// zip_open reports a bare code, so an error object is built to get its text, which is copied
// before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

bool ZipArchive::Entry::HasSafeName() const {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    const bool driveLetter =
        name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (driveLetter) return false;
    // Whole segments are compared: "a/../b" is refused, "a..b/c" passes. A trailing slash leaves
    // an empty last segment, so `start` may equal the size.
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::OpenBytes(std::vector<std::uint8_t> bytes, std::string& error) {
    Close();
    auto archive = std::make_unique<Archive>();
    archive->bytes = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 keeps the buffer ours: libzip neither copies nor frees it.
    zip_source_t* source =
        zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &zipError);
    if (source != nullptr) {
        archive->zip = zip_open_from_source(source, ZIP_RDONLY, &zipError);
        // A successful open takes over the source; after a failed one it is still ours to free.
        if (archive->zip == nullptr) zip_source_free(source);
    }
    if (archive->zip == nullptr) {
        error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    _archive = std::move(archive);
    return true;
}

bool ZipArchive::OpenFile(const std::filesystem::path& file, std::string& error) {
    Close();
    int code = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) {
        error = fmt::format("cannot open {}: {}", file.string(), ZipErrorText(code));
        return false;
    }
    _archive = std::make_unique<Archive>();
    _archive->zip = zip;
    return true;
}

void ZipArchive::Close() {
    _archive.reset();
    _inflated = 0;
    _limit = UINT64_MAX;
}

bool ZipArchive::IsOpen() const {
    return _archive != nullptr;
}

std::size_t ZipArchive::EntryCount() const {
    if (!_archive) return 0;
    const zip_int64_t count = zip_get_num_entries(_archive->zip, 0);
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

bool ZipArchive::GetEntry(std::size_t index, Entry& entry, std::string& error) const {
    // A closed archive counts 0 entries, so this also guards the handle used below.
    if (index >= EntryCount()) {
        error = fmt::format("no entry {} in the archive", index);
        return false;
    }
    zip_stat_t stat;
    if (zip_stat_index(_archive->zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
        error = zip_strerror(_archive->zip);
        return false;
    }
    entry.name = stat.name;
    entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
    // 0 also stands for a size the archive does not give.
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    return true;
}

bool ZipArchive::Extract(std::size_t index, const std::filesystem::path& destination,
                         std::string& error) {
    Entry entry;
    if (!GetEntry(index, entry, error)) return false;
    if (entry.isDirectory) {
        error = fmt::format("{} is a folder", entry.name);
        return false;
    }
    if (!entry.HasSafeName()) {
        error = fmt::format("refused the entry name {}", entry.name);
        return false;
    }
    std::unique_ptr<zip_file_t, ZipFileClose> data(zip_fopen_index(_archive->zip, index, 0));
    if (!data) {
        error = fmt::format("cannot read {}: {}", entry.name, zip_strerror(_archive->zip));
        return false;
    }
    // Grown as the data arrives rather than sized from the header, which may lie.
    const auto cap =
        std::min(_limit, static_cast<std::uint64_t>(Settings::Current().zipInflatedBytes));
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        const zip_int64_t read = zip_fread(data.get(), buffer, sizeof buffer);
        // libzip reports a checksum mismatch as a failed read at the end of the data, so the loop
        // must go on until it reads 0.
        if (read < 0) {
            error = fmt::format("cannot read {}: {}", entry.name, zip_file_strerror(data.get()));
            return false;
        }
        if (read == 0) break;
        // Counted before the chunk is kept, and not taken back on failure. With a cap of 10000 and
        // 6000 bytes from an earlier entry, the next full chunk makes 10096 and fails; exactly
        // 10000 would pass.
        _inflated += static_cast<std::uint64_t>(read);
        if (_inflated > cap) {
            error = fmt::format("{} inflates past the zipInflatedBytes budget of {} bytes",
                                entry.name, cap);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    if (const auto failure = WriteFileAtomically(destination, bytes)) {
        error = fmt::format("cannot create {}: {}", destination.string(), *failure);
        return false;
    }
    return true;
}

}  // namespace engine
