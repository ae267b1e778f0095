// The imaging layer: creates, frees, loads and halftones TDib pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "model/Dib.h"

// Hard limits that keep a corrupt or hostile header from allocating gigabytes.
inline constexpr int kMaxDibSide = 32767;
inline constexpr std::size_t kMaxDibBytes = std::size_t(1) << 30;  // 1 GiB of pixel rows
// The most bytes OpenDib reads from a picture file; real pictures of the
// largest allowed size are far smaller, packed or not.
inline constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;

// Tunes the process's allocator to keep picture-sized blocks between passes
// instead of returning them to the system. A process-wide choice, so each
// program's main calls it once; the library never does it behind its back.
void KeepPictureMemory();

// Lowers the allocation limit (0 restores it), so tests can make creation
// fail the way an exhausted machine would.
void OverrideDibAllocationLimit(std::size_t bytes);

// Bytes of one pixel row of the given width and depth, padded to 4; 0 when the
// product does not fit the limits.
std::size_t DibRowBytes(int width, int bitCount);

// Fills every field for a new width x height picture of 1, 4, 8, 24 or 32 bits,
// pixels all zero. Pictures of 8 bits or fewer always carry a full colour
// table; its first colorCount entries are copied from paletteSource (a header
// followed by its table) when given. Bits stays nullptr when the size is
// absurd or memory runs out.
//
// With TDibFill::None the pixel rows are left as the allocator hands them
// over: for a picture that is written whole (padding included) before it is
// read, which saves clearing it; a pass makes several picture-sized ones.
enum class TDibFill { Zero, None };
void newdib(TDib& dib, int width, int height, int bitCount, const TBitmapInfoHeader* paletteSource,
            int colorCount, TDibFill fill = TDibFill::Zero);

// Frees what the record refers to. An all-zero record is accepted. The record
// is taken by value: the caller's copy is dead afterwards.
void deldib(TDib dib);

// Loads a picture file through Qt's image readers. Pictures with a colour
// table of at most 256 entries stay indexed (1-bit for two-colour pictures,
// else 8-bit); all others become 24-bit. Transparent areas are laid over
// white, the colour of an empty sheet. On failure Bits is nullptr and, when
// given, *reason says what went wrong.
// Only regular files are read (see ReadRegularFile), at most
// kMaxPictureFileBytes of them.
void OpenDib(TDib& dib, const QString& fileName, int flags = 0, void* window = nullptr,
             QString* reason = nullptr);
// The same for the bytes of a picture file already in memory; OpenDib reads
// the file and hands its bytes here. The bytes are released as soon as they
// are decoded.
void OpenDibFromMemory(TDib& dib, QByteArray bytes, QString* reason = nullptr);

// The file-type filter of the open dialog, in the classic form
// "Description|*.a;*.b|...", listing exactly what OpenDib reads.
QString GetDIBOpenFilter();
// The same list in Qt's form "Description (*.a *.b);;...".
QString DibOpenFilterForQt(const QString& barFilter);

// Pixel value at (x, y), rows counted as in memory (row 0 first); 0 outside
// the picture. Supports 1, 4, 8, 24 and 32 bits.
uint32_t getpixel(const TDib& dib, int x, int y);
void setpixel(const TDib& dib, int x, int y, uint32_t value);

// An 8-bit picture on the fixed 6 x 6 x 6 colour cube, ordered-dithered from a
// picture of any depth, at the source's size or scaled to width x height.
// Always drawable: if the source is empty or the size absurd, a 1 x 1 picture
// is returned. The caller frees it with deldib.
void DIBHalftoneDIB(TDib& result, const TDib& source);
void DIBHalftoneDIBXY(TDib& result, const TDib& source, int width, int height);

// A new, independent picture with the same size, depth, colour table and
// pixels. On failure the result has no Bits and *message (when given) says why;
// copying an empty record is not a failure and reports nothing.
TDib MakeDIBCopy(const TDib& source, TMessage* message = nullptr);

// Owns one picture and frees it with deldib. Move-only, so no picture is
// freed twice or forgotten.
class TDibOwner {
 public:
  TDibOwner() = default;
  explicit TDibOwner(TDib dib) : dib_(dib) {}
  ~TDibOwner() { deldib(dib_); }
  TDibOwner(TDibOwner&& other) noexcept : dib_(other.release()) {}
  TDibOwner& operator=(TDibOwner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TDibOwner(const TDibOwner&) = delete;
  TDibOwner& operator=(const TDibOwner&) = delete;

  // Frees the held picture first, then keeps the new one.
  void reset(TDib dib = TDib{}) {
    deldib(dib_);
    dib_ = dib;
  }
  TDib release() {
    TDib d = dib_;
    dib_ = TDib{};
    return d;
  }
  const TDib& get() const { return dib_; }
  const TDib* operator->() const { return &dib_; }
  const TDib& operator*() const { return dib_; }
  explicit operator bool() const { return dib_.Bits != nullptr; }

 private:
  TDib dib_;
};
