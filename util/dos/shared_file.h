#pragma once
// Opens of shared files with DOS access and sharing modes, enforced across processes and
// hosts with open-file-description locks. Failures throw RunError with the classic codes.
// A conflicting open is retried for TARVELIN_SHARE_RETRY_MS milliseconds (about 2 seconds when
// unset) before it fails with code 70.
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

enum class Access { Read, Write, ReadWrite };
enum class Sharing { Compatibility, DenyNone, DenyWrite, DenyRead, DenyReadWrite };
enum class Disposition {
  OpenExisting,      // 53 when missing
  CreateOrTruncate,  // emptied only once the sharing check has passed
  OpenOrCreate,
};

// An open shared file; closing it (or destroying it) releases its sharing locks.
class SharedFile {
 public:
  SharedFile(SharedFile&& other) noexcept;
  SharedFile& operator=(SharedFile&& other) noexcept;
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;
  ~SharedFile();

  // Fewer bytes than asked for at the end of the file.
  std::string ReadAt(int64_t offset, size_t count) const;
  std::string ReadAll() const;
  void WriteAt(int64_t offset, std::string_view data);
  void Truncate(int64_t size);
  int64_t Size() const;
  void Close();  // reports a failure to close, unlike the destructor

 private:
  friend SharedFile OpenShared(std::string_view, Access, Sharing, Disposition, unsigned);
  SharedFile(int fd, Access access) : fd_(fd), access_(access) {}
  int fd_ = -1;
  Access access_ = Access::Read;  // the descriptor may allow more, for the locks
};

// A file that the open creates gets creationMode less the umask.
SharedFile OpenShared(std::string_view dosPath, Access access, Sharing sharing,
                      Disposition disposition = Disposition::OpenExisting,
                      unsigned creationMode = 0666);

}  // namespace dos
