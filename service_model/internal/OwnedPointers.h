// Vectors that own the objects their pointers point to, and single owned objects: the one set
// of helpers for the node containers and for the message classes' record collections. Header
// only and not installed; both libraries' sources include it, and each instantiates what it
// uses with hidden visibility.
#ifndef VEXLOCOMMON_SERVICE_MODEL_INTERNAL_OWNED_POINTERS_H_
#define VEXLOCOMMON_SERVICE_MODEL_INTERNAL_OWNED_POINTERS_H_

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace ServiceModel {
namespace Internal {

// Deletes every element through its virtual destructor (null is skipped) and empties `owned`.
template <typename T>
void DeleteAll(std::vector<T*>& owned) noexcept {
  for (T* p : owned) delete p;
  owned.clear();
}

// Deep copies of every element, each made by the element's virtual Copy, owned by the caller.
// A null element throws std::invalid_argument "<what>: element <i> is a null pointer"; a Copy
// that makes an object of another class than T throws std::logic_error. If a step throws, the
// copies made so far are freed and `source` is untouched.
template <typename T>
std::vector<T*> CopyAll(const std::vector<T*>& source, const char* what) {
  std::vector<T*> copies;
  copies.reserve(source.size());
  try {
    for (std::size_t i = 0; i < source.size(); ++i) {
      const T* element = source[i];
      if (element == nullptr) {
        throw std::invalid_argument(std::string(what) + ": element " + std::to_string(i) +
                                    " is a null pointer");
      }
      using Made = std::remove_pointer_t<decltype(element->Copy())>;
      std::unique_ptr<Made> copy(element->Copy());
      T* typed;
      if constexpr (std::is_same_v<Made, T>) {
        typed = copy.get();
      } else {
        typed = dynamic_cast<T*>(copy.get());
        if (typed == nullptr) {
          throw std::logic_error(std::string(what) + ": an element's Copy made another class");
        }
      }
      copies.push_back(typed);  // reserved above: push_back cannot throw and drop the copy
      copy.release();
    }
  } catch (...) {
    DeleteAll(copies);
    throw;
  }
  return copies;
}

// A vector of owned pointers that frees them when it goes: it holds copies until swap hands
// them to the vector that is to own them (taking that vector's elements in exchange).
template <typename T>
class OwnedVector {
 public:
  OwnedVector() = default;
  explicit OwnedVector(std::vector<T*> owned) noexcept : m_Owned(std::move(owned)) {}
  OwnedVector(OwnedVector&& other) noexcept : m_Owned(std::move(other.m_Owned)) {
    other.m_Owned.clear();
  }
  OwnedVector(const OwnedVector&) = delete;
  OwnedVector& operator=(const OwnedVector&) = delete;
  OwnedVector& operator=(OwnedVector&&) = delete;
  ~OwnedVector() { DeleteAll(m_Owned); }

  void swap(std::vector<T*>& other) noexcept { m_Owned.swap(other); }

  // Room for `count` more, so that Append cannot fail.
  void Reserve(std::size_t count) { m_Owned.reserve(m_Owned.size() + count); }
  // Takes `element` over once it is held; if that fails, `element` still owns it.
  void Append(std::unique_ptr<T> element) {
    m_Owned.push_back(element.get());
    element.release();
  }

 private:
  std::vector<T*> m_Owned;
};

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

#endif  // VEXLOCOMMON_SERVICE_MODEL_INTERNAL_OWNED_POINTERS_H_
