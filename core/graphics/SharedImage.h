// TSharedImage: reference-counted data shared between pictures. The count
// starts at 0; every holder calls Reference() once and Release(ptr) when it
// lets go. When the count drops to 0, FreeHandle() runs and the object is
// deleted. Release of a null pointer does nothing. Objects must be created
// with new.
#pragma once

namespace telso::graphics {

class TSharedImage {
 public:
  TSharedImage() = default;
  TSharedImage(const TSharedImage&) = delete;
  TSharedImage& operator=(const TSharedImage&) = delete;
  virtual ~TSharedImage() = default;

  void Reference() { ++refCount_; }
  int RefCount() const { return refCount_; }

  // Drops one reference of image (nothing when null); frees it on the last.
  static void Release(TSharedImage* image);

 protected:
  // Runs just before the object is freed by its last Release.
  virtual void FreeHandle() = 0;

 private:
  int refCount_ = 0;
};

}  // namespace telso::graphics
