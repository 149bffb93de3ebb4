/*
 * Turns queued touch, mouse and key events into a state that holds for one frame. The feed methods
 * only append to a queue; the frame phase clears the previous frame's transitions, applies the
 * queue in order, lets a finger drive the pointer and finally calls the event system. An event
 * that would hide an earlier transition of the same source goes back into the queue for the next
 * frame. Queries therefore change their answers only when that phase runs, apart from the screen
 * size, which is set directly.
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <set>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/ui/event_system.h"

namespace plat::ui {

namespace {
constexpr double kTapInterval = 0.5;   // seconds between taps that count together
constexpr float kTapDistance = 30.0f;  // pixels
}  // namespace

// Paired with the removal in the destructor; the device must outlive this object, as the
// destructor still uses it.
Input::Input(plat::Device& device) : device_(device) {
    device_.addSystem(this);
}
Input::~Input() {
    device_.removeSystem(this);
}

Input& Input::of(plat::Device& device) {
    return device.subsystem<Input>();
}
Input& Input::current() {
    return of(plat::Device::require());
}

const Touch* Input::findTouch(int fingerId) const {
    for (const auto& t : touches_) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

// The cast is sound because this non-const method reaches only its own touches_. The pointer lasts
// until touches_ next grows or is erased from.
Touch* Input::touch(int fingerId) {
    return const_cast<Touch*>(findTouch(fingerId));
}

// Buttons outside 0 to 2 read as not pressed instead of indexing past the array.
bool Input::getMouseButton(int b) const {
    return b >= 0 && b < 3 && mouseButtons_[b].held;
}
bool Input::getMouseButtonDown(int b) const {
    return b >= 0 && b < 3 && mouseButtons_[b].down;
}
bool Input::getMouseButtonUp(int b) const {
    return b >= 0 && b < 3 && mouseButtons_[b].up;
}

// A size with either side zero or negative is ignored whole, keeping the previous one.
void Input::setScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

void Input::touchDown(int id, glm::vec2 p) {
    fed_.push_back({Fed::Kind::TouchDown, id, p});
}
void Input::touchMove(int id, glm::vec2 p) {
    fed_.push_back({Fed::Kind::TouchMove, id, p});
}
void Input::touchUp(int id) {
    fed_.push_back({Fed::Kind::TouchUp, id, {}});
}
void Input::touchCancel(int id) {
    fed_.push_back({Fed::Kind::TouchCancel, id, {}});
}
void Input::mouseMove(glm::vec2 p) {
    fed_.push_back({Fed::Kind::MouseMove, 0, p});
}
void Input::mouseDown(int button) {
    fed_.push_back({Fed::Kind::MouseDown, button, {}});
}
void Input::mouseUp(int button) {
    fed_.push_back({Fed::Kind::MouseUp, button, {}});
}
void Input::keyDown(KeyCode key) {
    fed_.push_back({Fed::Kind::KeyDown, static_cast<int>(key), {}});
}
void Input::keyUp(KeyCode key) {
    fed_.push_back({Fed::Kind::KeyUp, static_cast<int>(key), {}});
}

// True means the event is finished with, whether applied or dropped as meaningless; false leaves
// the state untouched so the caller can retry it next frame.
bool Input::apply(const Fed& e) {
    using K = Fed::Kind;
    auto ended = [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    };
    switch (e.kind) {
        case K::TouchDown: {
            Touch* t = touch(e.id);
            if (t && ended(*t)) return false;  // lifted this frame: down again next frame
            // A second down for a finger already on the screen counts as a move, so a finger id
            // appears only once in touches_.
            if (t) return apply({K::TouchMove, e.id, e.position});
            double now = device_.time().unscaledTime;
            Touch n;
            n.fingerId = e.id;
            n.position = e.position;
            // The time runs from the last lift to this press, and -1 means no lift yet. A lift at
            // 2.0 s with count 1, then a press at 2.3 s and 12 pixels away, gives 2; at 2.6 s it
            // starts again at 1.
            bool again = lastTapTime_ >= 0.0 && now - lastTapTime_ <= kTapInterval &&
                         glm::distance(e.position, lastTapPosition_) <= kTapDistance;
            n.tapCount = again ? lastTapCount_ + 1 : 1;
            touches_.push_back(n);
            return true;
        }
        case K::TouchMove: {
            Touch* t = touch(e.id);
            if (!t || ended(*t)) return true;
            // Began here means pressed in this same frame. The phase must survive, so the move
            // only shifts the starting position and adds no delta.
            if (t->phase == TouchPhase::Began) {
                t->position = e.position;
                return true;
            }
            // Several moves in one frame add up: x from 0 to 5 and then 8 gives a delta of 8.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (t->deltaPosition != glm::vec2(0.0f)) t->phase = TouchPhase::Moved;
            return true;
        }
        case K::TouchUp:
        case K::TouchCancel: {
            Touch* t = touch(e.id);
            if (!t || ended(*t)) return true;
            if (t->phase == TouchPhase::Began) return false;  // let the press be seen first
            t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            lastTapTime_ = device_.time().unscaledTime;
            lastTapPosition_ = t->position;
            lastTapCount_ = t->tapCount;
            return true;
        }
        case K::MouseMove:
            mouse_ = e.position;
            mouseEvents_.push_back({MouseEvent::Kind::Move, 0, mouse_});
            return true;
        case K::MouseDown:
        case K::MouseUp: {
            if (e.id < 0 || e.id >= 3) return true;
            Button& b = mouseButtons_[e.id];
            bool press = e.kind == K::MouseDown;
            // Repeated downs or ups change nothing and raise no second transition.
            if (press == b.held) return true;
            // A button shows one transition per frame: a release fed with its press waits, as does
            // a press following a release, so neither is missed by code that polls once a frame.
            if (press ? b.up : b.down) return false;
            b.held = press;
            (press ? b.down : b.up) = true;
            mouseEvents_.push_back(
                {press ? MouseEvent::Kind::Down : MouseEvent::Kind::Up, e.id, mouse_});
            return true;
        }
        case K::KeyDown:
        case K::KeyUp: {
            // Rejects None and anything outside the key table before it is used as an index.
            if (e.id <= 0 || e.id >= static_cast<int>(KeyCode::Count)) return true;
            Button& b = keys_[e.id];
            bool press = e.kind == K::KeyDown;
            if (press == b.held) return true;
            if (press ? b.up : b.down) return false;
            b.held = press;
            (press ? b.down : b.up) = true;
            return true;
        }
    }
    return true;
}

void Input::input() {
    // Ended touches must go before the reset below, which would turn them Stationary and keep them
    // forever.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    for (auto& k : keys_)
        k.down = k.up = false;
    for (auto& b : mouseButtons_)
        b.down = b.up = false;
    mouseEvents_.clear();

    // Apply what was fed, in order; an event that must wait holds back every later event
    // of the same finger, mouse or key, so their order survives.
    std::vector<Fed> fed = std::move(fed_);
    fed_.clear();
    std::vector<Fed> waiting;
    std::set<std::pair<int, int>> held;
    for (const Fed& e : fed) {
        // Depends on the declaration order of Fed::Kind: touches, then mouse, then keys. Fingers
        // and keys wait separately by id, but all mouse events share one key, so a later move
        // cannot overtake a waiting click. Down, up, down of one finger spreads over three frames.
        int group = e.kind <= Fed::Kind::TouchCancel ? 0 : (e.kind <= Fed::Kind::MouseUp ? 1 : 2);
        std::pair<int, int> key{group, group == 1 ? 0 : e.id};
        if (held.count(key) || !apply(e)) {
            waiting.push_back(e);
            held.insert(key);
        }
    }
    // Waiting events go in front of anything newly queued, so older input is applied first.
    waiting.insert(waiting.end(), fed_.begin(), fed_.end());
    fed_ = std::move(waiting);

    // On a phone the pointer is the first finger.
    if (mouseFinger_ >= 0) {
        // The followed finger moves the pointer and its end releases button 0. No MouseEvent is
        // added, as the touch itself already reaches the event system.
        if (const Touch* t = findTouch(mouseFinger_)) {
            mouse_ = t->position;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                mouseButtons_[0].held = false;
                mouseButtons_[0].up = true;
                mouseFinger_ = -1;
            }
        } else {
            mouseFinger_ = -1;
        }
    }
    // Only a finger in its first frame can take over the pointer; one already resting when the
    // followed finger lifts does not.
    if (mouseFinger_ < 0) {
        for (const auto& t : touches_) {
            if (t.phase != TouchPhase::Began) continue;
            mouseFinger_ = t.fingerId;
            mouse_ = t.position;
            mouseButtons_[0].held = true;
            mouseButtons_[0].down = true;
            break;
        }
    }

    // Runs last, so handlers see the finished touches, buttons and pointer of this frame.
    if (EventSystem* events = device_.findSubsystem<EventSystem>()) events->process(*this);
}

}  // namespace plat::ui
