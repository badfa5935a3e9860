/*
 * Ends the life of shared data when its last holder lets go.
 */
#include "core/graphics/SharedImage.h"

namespace telso::graphics {

void TSharedImage::Release(TSharedImage* image) {
  if (image == nullptr) return;
  if (--image->refCount_ <= 0) {
    // Must come before delete: a virtual call from the base destructor would no longer reach the
    // derived class.
    image->FreeHandle();
    delete image;
  }
}

}  // namespace telso::graphics
