// Base of scene objects and components, and the weak handles the game keeps to them. A destroyed object
// reads as none through every handle once its destruction has taken effect (the end of the frame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

struct ObjectControl {
    Object* object = nullptr;
};

class Object {
public:
    Object() : control_(std::make_shared<ObjectControl>(ObjectControl{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { control_->object = nullptr; }

    const std::string& name() const { return name_; }
    // Unique among the objects of this run; saved states find their objects by it.
    int32_t instanceId() const { return instanceId_; }
    void setName(std::string n) { name_ = std::move(n); }
    // True from Destroy until the object is freed at the end of the frame.
    bool isDestroying() const { return destroying_; }

    const std::shared_ptr<ObjectControl>& control() const { return control_; }

protected:
    std::string name_;
    bool destroying_ = false;
    friend class SceneManager;
    friend class GameObject;

private:
    std::shared_ptr<ObjectControl> control_;
    int32_t instanceId_ = nextInstanceId_.fetch_add(1, std::memory_order_relaxed);
    static inline std::atomic<int32_t> nextInstanceId_{1};
};

// Weak handle: reads as nullptr once the object is gone.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : control_(object ? object->control() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& o) :
        control_(o.get() ? o.get()->control() : nullptr) {}

    T* get() const { return control_ && control_->object ? static_cast<T*>(control_->object) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { control_.reset(); }

private:
    std::shared_ptr<ObjectControl> control_;
};

} // namespace engine
