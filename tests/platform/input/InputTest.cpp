/*
 * Queues input events for numbered frames and checks what the input state reports as frames go by.
 * The injector holds events until their frame is due and then applies them to the state, which
 * answers the queries. A small driver advances the frame number, opens the frame on the state and
 * applies the due events, in that order. The last test goes through the static Input functions,
 * which read whichever state is set as current.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/log/LogSinks.h"

namespace tessary {
namespace {

// The world's input step without a world: end the previous frame, apply what is due.
struct InputFrames {
    InputState state;
    InputInjector injector;
    long long frame = 0;
    void Next() {
        ++frame;
        // Has to come before ApplyDue: it ends the one-frame results of the previous frame, such
        // as down, up and scroll, and would wipe the new ones if it ran afterwards.
        state.BeginFrame();
        injector.ApplyDue(state, frame);
    }
};

// A is pressed in frame 1 and released in frame 3, mouse button 1 is pressed in frame 2. Held
// spans frames 1 and 2 but is already false in the release frame, and a mouse press counts for
// anyKeyDown too.
TEST(Input, DownAndUpLastExactlyOneFrame) {
    InputFrames f;
    f.injector.KeyDown(KeyCode::A);  // frame 0: the next frame
    f.injector.KeyUp(KeyCode::A, 3);
    f.injector.MouseButtonDown(1, 2);
    struct Expect {
        bool held, down, up, mouseDown, anyKeyDown;
    };
    const Expect expected[] = {
        {true, true, false, false, true},     // frame 1
        {true, false, false, true, true},     // frame 2
        {false, false, true, false, false},   // frame 3
        {false, false, false, false, false},  // frame 4
    };
    for (const Expect& e : expected) {
        f.Next();
        SCOPED_TRACE(f.frame);
        EXPECT_EQ(f.state.GetKey(KeyCode::A), e.held);
        EXPECT_EQ(f.state.GetKeyDown(KeyCode::A), e.down);
        EXPECT_EQ(f.state.GetKeyUp(KeyCode::A), e.up);
        EXPECT_EQ(f.state.GetMouseButtonDown(1), e.mouseDown);
        EXPECT_EQ(f.state.anyKeyDown(), e.anyKeyDown);
    }
    // The button was never released, so it is still held after four frames, and it also reads as
    // the key code Mouse1.
    EXPECT_TRUE(f.state.GetMouseButton(1));
    EXPECT_TRUE(f.state.GetKey(KeyCode::Mouse1));
    EXPECT_TRUE(f.state.anyKey());
    EXPECT_EQ(f.injector.pending(), 0u);
}

// A press and release in the same frame must not cancel out: down and up are both reported
// although the key is not held at the end. KeyPress spreads over two frames, down in the given one
// and up in the next.
TEST(Input, PressAndReleaseInOneFrameAndKeyPress) {
    InputFrames f;
    f.injector.KeyDown(KeyCode::Space, 1);
    f.injector.KeyUp(KeyCode::Space, 1);
    f.injector.KeyPress(KeyCode::Return, 2);
    f.Next();
    EXPECT_TRUE(f.state.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(f.state.GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(f.state.GetKey(KeyCode::Space));
    f.Next();
    EXPECT_TRUE(f.state.GetKeyDown(KeyCode::Return));
    f.Next();
    EXPECT_TRUE(f.state.GetKeyUp(KeyCode::Return));
    // Frame 0 is resolved when queued: after frame 3 it means frame 4.
    f.injector.KeyPress(KeyCode::B, 0);
    f.Next();
    EXPECT_TRUE(f.state.GetKeyDown(KeyCode::B));
    f.Next();
    EXPECT_TRUE(f.state.GetKeyUp(KeyCode::B));
}

// Follows two fingers through their phases. A finished touch stays listed for the frame in which
// it ends or is cancelled, so a reader polling once per frame sees the final phase, and it
// disappears in the next.
TEST(Input, PointerScrollAndTouchPhases) {
    InputFrames f;
    f.injector.MouseMove({10, 20, 0}, 1);
    f.injector.Scroll({0, 1}, 1);
    f.injector.Scroll({0, 2}, 1);
    f.injector.TouchBegin(7, {1, 1}, 1);
    f.injector.TouchBegin(8, {5, 5}, 1);
    f.injector.TouchMove(7, {4, 5}, 2);
    f.injector.TouchEnd(8, 2);
    f.injector.TouchCancel(7, 4);
    f.Next();
    EXPECT_TRUE(f.state.mousePosition() == Vector3(10, 20, 0));
    // Scrolls within one frame add up, (0, 1) + (0, 2), and unlike the pointer position they start
    // from zero again in the next frame.
    EXPECT_TRUE(f.state.mouseScrollDelta() == Vector2(0, 3));
    ASSERT_EQ(f.state.touchCount(), 2);
    EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Began);
    f.Next();
    EXPECT_TRUE(f.state.mouseScrollDelta() == Vector2(0, 0));
    EXPECT_TRUE(f.state.mousePosition() == Vector3(10, 20, 0));  // the pointer stays
    EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Moved);
    // Finger 7 went from (1, 1) to (4, 5). In a frame without a move the delta falls back to zero
    // and the phase to Stationary.
    EXPECT_TRUE(f.state.GetTouch(0).deltaPosition == Vector2(3, 4));
    EXPECT_EQ(f.state.GetTouch(1).phase, TouchPhase::Ended);
    f.Next();
    ASSERT_EQ(f.state.touchCount(), 1);  // the ended touch is gone
    EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(f.state.GetTouch(0).deltaPosition == Vector2(0, 0));
    f.Next();
    EXPECT_EQ(f.state.GetTouch(0).phase, TouchPhase::Canceled);
    f.Next();
    EXPECT_EQ(f.state.touchCount(), 0);
    ScopedLogCapture capture;
    // An index past the end logs an error and returns a touch with finger id 0 instead of
    // throwing.
    EXPECT_EQ(f.state.GetTouch(0).fingerId, 0);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "out of bounds"));
}

TEST(Input, StaticAccessAndKeyNames) {
    InputFrames f;
    EXPECT_FALSE(Input::GetKey(KeyCode::A));  // no current state: nothing pressed
    // The static functions keep a pointer to this local state, so it must be cleared before f goes
    // out of scope, as is done further down.
    InputState::SetCurrent(&f.state);
    f.injector.KeyDown(KeyCode::LeftShift, 1);
    f.injector.KeyDown(KeyCode::F5, 1);
    f.Next();
    EXPECT_TRUE(Input::GetKeyDown("left shift"));
    EXPECT_TRUE(Input::GetKey("f5"));
    EXPECT_FALSE(Input::GetKey("a"));
    {
        ScopedLogCapture capture;
        EXPECT_FALSE(Input::GetKey("hyper"));
        EXPECT_TRUE(capture->Contains(LogLevel::Error, "Input Key named: hyper is unknown"));
    }
    InputState::SetCurrent(nullptr);
    // Round trip over letters, digits, arrows, function, mouse and modifier keys: the name
    // produced for a key must parse back to that same key.
    for (KeyCode key : {KeyCode::A, KeyCode::Alpha7, KeyCode::Space, KeyCode::UpArrow, KeyCode::F12,
                        KeyCode::Mouse6, KeyCode::Backslash, KeyCode::RightControl}) {
        // Starts as None for each key, so a parse that reports success without writing its result
        // is caught by the comparison.
        KeyCode parsed = KeyCode::None;
        ASSERT_TRUE(ParseKeyName(KeyName(key), parsed)) << static_cast<int>(key);
        EXPECT_EQ(parsed, key);
    }
    EXPECT_EQ(KeyName(KeyCode::Alpha7), "7");
    EXPECT_EQ(KeyName(KeyCode::None), "");
}

}  // namespace
}  // namespace tessary
