/*
 * Collects directories and files in a libzip archive and writes them together in Finish. Create
 * has to come first: the add methods and Finish return false with a text while no archive is open.
 * Level and password are read at each AddFile, so a change applies only to files added later.
 * Finish and Discard both leave the writer without an archive, ready for another Create.
 */
#include "platform/zip/ZipWriter.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessary {

struct ZipWriter::Impl {
    zip_t* archive = nullptr;
};

ZipWriter::ZipWriter() : impl_(std::make_unique<Impl>()) {}
ZipWriter::~ZipWriter() { Discard(); }

bool ZipWriter::Create(const std::string& path, std::string& error) {
    // An archive still in progress is dropped with its entries; the level and password carry over
    // to the new one.
    Discard();
    int code = 0;
    impl_->archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!impl_->archive) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        error = "cannot create archive " + path + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    path_ = path;
    return true;
}

bool ZipWriter::AddDirectory(const std::string& name, std::time_t time, std::string& error) {
    if (!impl_->archive) {
        error = "archive not open";
        return false;
    }
    const zip_int64_t index = zip_dir_add(impl_->archive, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        error = name + ": " + zip_strerror(impl_->archive);
        return false;
    }
    zip_file_set_mtime(impl_->archive, static_cast<zip_uint64_t>(index), time, 0);
    return true;
}

bool ZipWriter::AddFile(const std::string& name, std::string_view bytes, std::time_t time,
                        std::string& error) {
    if (!impl_->archive) {
        error = "archive not open";
        return false;
    }
    // The library reads the bytes only when the archive is closed: it gets its own copy (an empty
    // file gets no buffer, which the library would not release).
    void* copy = nullptr;
    if (!bytes.empty()) {
        copy = std::malloc(bytes.size());
        if (!copy) {
            error = "out of memory";
            return false;
        }
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    // The last argument passes ownership of the copy to the source, and is 0 when there is no
    // copy. On failure the free below also covers the empty file, since free accepts null.
    zip_source_t* source = zip_source_buffer(impl_->archive, copy, bytes.size(), copy ? 1 : 0);
    if (!source) {
        std::free(copy);
        error = name + ": " + zip_strerror(impl_->archive);
        return false;
    }
    // A file name added twice replaces the earlier entry because of ZIP_FL_OVERWRITE. AddDirectory
    // passes no such flag, so a repeated directory is an error there.
    const zip_int64_t index =
        zip_file_add(impl_->archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds. After this point the
        // source must not be freed here.
        zip_source_free(source);
        error = name + ": " + zip_strerror(impl_->archive);
        return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(impl_->archive, at, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level_));
    zip_file_set_mtime(impl_->archive, at, time, 0);
    if (!password_.empty()) {
        const zip_uint16_t method =
            zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1) ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
        if (zip_file_set_encryption(impl_->archive, at, method, password_.c_str()) != 0) {
            error = name + ": " + zip_strerror(impl_->archive);
            return false;
        }
    }
    return true;
}

bool ZipWriter::Finish(std::string& error) {
    if (!impl_->archive) {
        error = "archive not open";
        return false;
    }
    if (zip_close(impl_->archive) != 0) {
        // A failed close leaves the archive allocated. The message is built first, because Discard
        // frees the archive that holds the error and clears path_.
        error = std::string("cannot write archive ") + path_ + ": " + zip_strerror(impl_->archive);
        Discard();
        return false;
    }
    // A successful zip_close has already freed the archive, so the pointer is only reset;
    // discarding it as well would free it twice.
    impl_->archive = nullptr;
    path_.clear();
    return true;
}

void ZipWriter::Discard() {
    if (impl_->archive) {
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
        // zip_open with ZIP_TRUNCATE does not touch the path before close; a leftover from an
        // earlier failed run is not ours to remove, so nothing else is deleted here.
    }
    path_.clear();
}

}  // namespace tessary
