// TPersistent: the base of objects that can take the value of another object
// of a related class. Assign(source) asks the target first; a target that does
// not know the source hands over to source->AssignTo(target), and a source that
// does not know the target raises EConvertError "Cannot assign a %s to a %s"
// (source class, target class). Sources are passed by pointer because some
// sources build data on demand while being read (a GIF frame decoding its
// bitmap) and take references to shared data; nullptr is "no source".
#pragma once

#include <string>

namespace telso::graphics {

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;

  // The class name used in assignment errors ("TBitmap", "TGIFImage", ...).
  virtual std::string ClassName() const = 0;

  // Default: source->AssignTo(this); a null source is an assignment error.
  virtual void Assign(TPersistent* source);
  // Default: the assignment error with this object as the source.
  virtual void AssignTo(TPersistent* dest);

 protected:
  // Raises EConvertError naming source (or "nil") and this object.
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace telso::graphics
