#pragma once
// Input of one device: touches, the pointer, a few keys and the screen size. Test drivers
// and the runner feed it between frames; its input() phase, first in every frame, turns
// what was fed into this frame's state and hands pointer events to the interface:
//  - a finger put down is Began for one frame, then Stationary or Moved (with the movement
//    since the last frame as its delta);
//  - a finger lifted is Ended for one frame and then gone; one put down and lifted between
//    two frames is still seen Began first;
//  - the pointer follows the first finger (its button 0 is down while that finger is), as on
//    a phone, unless the mouse is fed directly;
//  - keys are down on the frame they are pressed, held until released, up on that frame.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/device.h"

namespace plat::ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class KeyCode : uint8_t {
    None,
    Return,
    Escape,
    Space,
    Backspace,
    Tab,
    LeftShift,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

// A mouse event fed directly, as the interface sees it this frame.
struct MouseEvent {
    enum class Kind { Move, Down, Up };
    Kind kind;
    int button = 0;
    glm::vec2 position{0.0f};
};

class Input : public plat::FrameSystem {
  public:
    explicit Input(plat::Device& device);
    ~Input() override;
    static Input& of(plat::Device& device);
    static Input& current();

    // This frame's touches, oldest finger first.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* findTouch(int fingerId) const;

    glm::vec2 mousePosition() const { return mouse_; }
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    const std::vector<MouseEvent>& mouseEvents() const { return mouseEvents_; }

    bool getKey(KeyCode key) const { return keys_[index(key)].held; }
    bool getKeyDown(KeyCode key) const { return keys_[index(key)].down; }
    bool getKeyUp(KeyCode key) const { return keys_[index(key)].up; }

    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    glm::vec2 screenSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    void setScreenSize(int width, int height);

    // Feeds, seen from the next frame on.
    void touchDown(int fingerId, glm::vec2 position);
    void touchMove(int fingerId, glm::vec2 position);
    void touchUp(int fingerId);
    void touchCancel(int fingerId);
    void mouseMove(glm::vec2 position);
    void mouseDown(int button = 0);
    void mouseUp(int button = 0);
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);

    void input() override;

  private:
    struct Fed {
        enum class Kind {
            TouchDown,
            TouchMove,
            TouchUp,
            TouchCancel,
            MouseMove,
            MouseDown,
            MouseUp,
            KeyDown,
            KeyUp
        };
        Kind kind;
        int id = 0;  // finger, mouse button or key
        glm::vec2 position{0.0f};
    };
    struct Button {
        bool held = false, down = false, up = false;
    };
    static size_t index(KeyCode key) { return static_cast<size_t>(key); }
    Touch* touch(int fingerId);
    // Applies one fed event; false when it must wait for the next frame.
    bool apply(const Fed& e);

    plat::Device& device_;
    std::vector<Touch> touches_;
    std::vector<Fed> fed_;
    std::array<Button, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<Button, 3> mouseButtons_{};
    std::vector<MouseEvent> mouseEvents_;
    glm::vec2 mouse_{0.0f};
    int width_ = 1920;
    int height_ = 1080;
    // For tap counts: where and when the last finger was lifted.
    glm::vec2 lastTapPosition_{0.0f};
    double lastTapTime_ = -1.0;
    int lastTapCount_ = 0;
    int mouseFinger_ = -1;  // the finger the pointer follows
};

}  // namespace plat::ui
