// Vectors that own the objects their pointers point to. Private to the library.
#ifndef SERVICE_MODEL_INTERNAL_OWNED_NODES_H_
#define SERVICE_MODEL_INTERNAL_OWNED_NODES_H_

#include <memory>
#include <stdexcept>
#include <vector>

namespace ServiceModel {
namespace Internal {

template <typename T>
void DeleteAll(std::vector<T*>& owned) noexcept {
  for (T* p : owned) delete p;
  owned.clear();
}

// Deep copies of every element, by each element's virtual Copy, which returns an object of the
// element's own class. If a copy throws, the copies made so far are freed.
template <typename T>
std::vector<T*> CopyAll(const std::vector<T*>& source) {
  std::vector<T*> copies;
  copies.reserve(source.size());
  try {
    for (const T* p : source) {
      // Reserved above, so push_back cannot throw and drop the copy.
      copies.push_back(static_cast<T*>(p->Copy()));
    }
  } catch (...) {
    DeleteAll(copies);
    throw;
  }
  return copies;
}

// A deep copy of `node`, or null for null.
template <typename T>
std::unique_ptr<T> CopyOrNull(const T* node) {
  return std::unique_ptr<T>(node != nullptr ? static_cast<T*>(node->Copy()) : nullptr);
}

// Appends `element` to `owned` only once it cannot fail, so the caller keeps `element` if it
// throws. A null element is refused: containers never hold null.
template <typename T>
void AppendOwned(std::vector<T*>& owned, T* element, const char* what) {
  if (element == nullptr) throw std::invalid_argument(what);
  owned.push_back(element);
}

}  // namespace Internal
}  // namespace ServiceModel

#endif  // SERVICE_MODEL_INTERNAL_OWNED_NODES_H_
