#pragma once
// Opens of shared files with DOS access and sharing modes, enforced across processes and
// hosts with open-file-description locks. Failures throw RunError with the classic codes.
// A conflicting open is retried for TARVELIN_SHARE_RETRY_MS milliseconds (about 2 seconds when
// unset) before it fails with code 70.
#include <sys/stat.h>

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
  CreateNew,  // 58 when anything (a link too) stands in the name's place
};
// A symbolic link as the last name of the path. Anyone who may write a shared directory can
// plant one, so by default an open never goes through it: OpenExisting and OpenOrCreate refuse
// it (75), CreateOrTruncate puts a fresh file in its place. Links among the directories of the
// path are always followed. Follow is for files that the site itself may install as links.
enum class LastLink { Refuse, Follow };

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
  // Into the caller's buffer, which is not cleared first; gives the number of bytes read.
  size_t ReadInto(int64_t offset, char* buffer, size_t count) const;
  std::string ReadAll() const;
  void WriteAt(int64_t offset, std::string_view data);
  void Truncate(int64_t size);
  int64_t Size() const;
  struct stat Status() const;  // of the open file itself
  // The size once the open held its locks: still the size while it denies others writing and
  // has not written itself.
  int64_t SizeWhenOpened() const { return sizeWhenOpened_; }
  bool Created() const { return created_; }  // this open made the file
  void Close();                              // reports a failure to close, unlike the destructor
  // Deletes the file while it is still held, so that no one opens it meanwhile, and closes it.
  void Delete();

 private:
  friend SharedFile OpenShared(std::string_view, Access, Sharing, Disposition, LastLink, unsigned);
  SharedFile(int fd, Access access, std::string host, bool created)
      : fd_(fd), access_(access), created_(created), host_(std::move(host)) {}
  int fd_ = -1;
  Access access_ = Access::Read;  // the descriptor may allow more, for the locks
  bool created_ = false;
  std::string host_;
  int64_t sizeWhenOpened_ = 0;  // where ReadAll starts its buffer
  bool sizeFixed_ = false;      // a read-only open that denies writing: ReadAll reads no more
};

// Takes on a descriptor open for reading and writing the sharing flags of an open that denies
// reading and writing, without waiting: false when another open of the file holds flags that
// conflict. They go when the descriptor's open file description is closed.
bool TryDenyAll(int fd);

// A file that the open creates takes its directory's read and write bits and group
// (inherited_mode.h), less the bits not in creationMode.
SharedFile OpenShared(std::string_view dosPath, Access access, Sharing sharing,
                      Disposition disposition = Disposition::OpenExisting,
                      LastLink lastLink = LastLink::Refuse, unsigned creationMode = 0666);

}  // namespace dos
