/*
 * Opens a zip archive through libzip, copies the facts of its entries into a list, and then
 * streams entries one at a time. Both ways of opening end in LoadEntries, and the index a caller
 * passes later is a position in that list, equal to the library's own index. ReadEntry is built
 * from the same open, read and close steps that callers can drive themselves. They share one entry
 * handle, so ReadEntry also closes an entry left open by OpenEntry.
 */
#include "platform/zip/ZipReader.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace tessary {

struct ZipReader::Impl {
    zip_t* archive = nullptr;
    zip_file_t* open = nullptr;
    // Set only after an entry opened successfully; later read and close errors use it to find the
    // entry's name.
    size_t openIndex = 0;
    std::string password;
};

namespace {
std::string ErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    // The text belongs to err, so it is copied into a string before err is finished.
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}
}  // namespace

ZipReader::ZipReader() : impl_(std::make_unique<Impl>()) {}
ZipReader::~ZipReader() { Close(); }

// The entry handle goes before the archive it reads from. Both pointers are reset, so a second
// call does nothing. The password is kept and applies to the next archive too.
void ZipReader::Close() {
    if (impl_->open) zip_fclose(impl_->open);
    impl_->open = nullptr;
    if (impl_->archive) zip_discard(impl_->archive);
    impl_->archive = nullptr;
    entries_.clear();
}

void ZipReader::SetPassword(const std::string& password) { impl_->password = password; }

bool ZipReader::OpenFile(const std::string& path, std::string& error) {
    Close();
    int code = 0;
    impl_->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!impl_->archive) {
        error = "cannot open archive " + path + ": " + ErrorText(code);
        return false;
    }
    return LoadEntries(error);
}

bool ZipReader::OpenBytes(std::string_view bytes, std::string& error) {
    Close();
    if (bytes.empty()) {  // the buffer source does not take ownership of an empty buffer
        error = "cannot open archive: no bytes";
        return false;
    }
    void* copy = std::malloc(bytes.size());
    if (!copy) {
        error = "out of memory";
        return false;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_error_t err;
    zip_error_init(&err);
    // The argument 1 hands the copy to the source, which releases it with free; that is why it
    // comes from malloc. If no source is made, the copy still belongs to this method.
    zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &err);
    if (!source) {
        std::free(copy);
        error = zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    impl_->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!impl_->archive) {
        // Only a successful open takes over the source. Freeing it here also frees the copied
        // bytes, so copy must not be freed again.
        zip_source_free(source);
        error = std::string("cannot open archive: ") + zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    return LoadEntries(error);
}

bool ZipReader::LoadEntries(std::string& error) {
    const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            // The text is taken before Close, which destroys the archive that holds it and also
            // drops the entries listed so far.
            error = zip_strerror(impl_->archive);
            Close();
            return false;
        }
        ZipEntryInfo info;
        // The library marks in st.valid which fields it filled. A field without its bit is not
        // read and falls back to an empty name, 0 or false.
        info.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        info.time = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        info.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        info.isDirectory = !info.name.empty() && (info.name.back() == '/' || info.name.back() == '\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(impl_->archive, static_cast<zip_uint64_t>(i), 0, &opsys,
                                             &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix writers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
            // 120777, a symbolic link. For entries from other systems the mode is not looked at
            // and isLink stays false.
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            info.isLink = S_ISLNK(mode);
            if (S_ISDIR(mode)) info.isDirectory = true;
        }
        entries_.push_back(std::move(info));
    }
    return true;
}

bool ZipReader::OpenEntry(size_t index, std::string& error) {
    if (impl_->open) zip_fclose(impl_->open);
    impl_->open = nullptr;
    if (!impl_->archive || index >= entries_.size()) {
        error = "no such entry";
        return false;
    }
    // The password is read at each open, so SetPassword affects entries opened afterwards, not the
    // one already open.
    const char* password = impl_->password.empty() ? nullptr : impl_->password.c_str();
    impl_->open = zip_fopen_index_encrypted(impl_->archive, index, 0, password);
    if (!impl_->open) {
        error = entries_[index].name + ": " + zip_strerror(impl_->archive);
        return false;
    }
    impl_->openIndex = index;
    return true;
}

int64_t ZipReader::ReadOpenEntry(char* data, size_t size, std::string& error) {
    if (!impl_->open) {
        error = "no entry is open";
        return -1;
    }
    const zip_int64_t n = zip_fread(impl_->open, data, size);
    if (n < 0) {
        error = entries_[impl_->openIndex].name + ": " + zip_file_strerror(impl_->open);
        return -1;
    }
    return n;
}

bool ZipReader::CloseEntry(std::string& error) {
    if (!impl_->open) return true;
    // Closing checks the CRC of what was read: a wrong traditional password often passes the
    // one-byte header check and only shows here.
    const int closed = zip_fclose(impl_->open);
    // The handle is gone even when closing reports an error, so it is reset before the result is
    // looked at.
    impl_->open = nullptr;
    if (closed != 0) {
        error = entries_[impl_->openIndex].name + ": " + ErrorText(closed);
        return false;
    }
    return true;
}

bool ZipReader::ReadEntry(size_t index, size_t blockSize,
                          const std::function<bool(const char*, size_t, std::string&)>& sink,
                          std::string& error) {
    if (!OpenEntry(index, error)) return false;
    // A block size of 0 becomes 1, because a read into an empty buffer would return 0 and look
    // like the end of the entry.
    std::vector<char> buffer(blockSize == 0 ? 1 : blockSize);
    for (;;) {
        const int64_t n = ReadOpenEntry(buffer.data(), buffer.size(), error);
        if (n == 0) break;
        if (n < 0 || !sink(buffer.data(), static_cast<size_t>(n), error)) {
            // The error text is already set by the read or the sink, so the entry is closed
            // directly and no CRC message can replace it. The handle is tested again because the
            // sink may have closed the reader.
            if (impl_->open) zip_fclose(impl_->open);
            impl_->open = nullptr;
            return false;
        }
    }
    // The sink has received all the bytes by now, yet the CRC can still fail here; callers should
    // keep the output only when the result is true.
    return CloseEntry(error);
}

}  // namespace tessary
