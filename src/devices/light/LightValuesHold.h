#pragma once

#include <memory>

// A hold on a light's values, taken by an editor whose edits of the working values wait for the user: the scene
// editor of a light that renders its script scenes sends an edited scene once the user activates it. While any hold
// on a light lives, the light neither uploads its working values nor polls them (a poll would put what the light
// plays in place of the held edit); its settings and its name are uploaded and polled as ever.
//
// The hold ends when the object is destroyed, so it ends with whatever owns it, however that ends. The holds of
// several owners end on their own; one may outlive its light. Main thread only.
class LightValuesHold final {
public:
    // What a light keeps of the holds on its values: whether one lives. It hands out new ones.
    class Holds final {
    public:
        std::unique_ptr<LightValuesHold> take();
        bool any() const { return !m_token.expired(); }

    private:
        // Shared by the live holds, so it expires with the last of them.
        std::weak_ptr<const int> m_token;
    };

    ~LightValuesHold() = default;
    LightValuesHold(const LightValuesHold&) = delete;
    LightValuesHold& operator=(const LightValuesHold&) = delete;
    LightValuesHold(LightValuesHold&&) = delete;
    LightValuesHold& operator=(LightValuesHold&&) = delete;

private:
    explicit LightValuesHold(std::shared_ptr<const int> token) : m_token(std::move(token)) {}

    std::shared_ptr<const int> m_token;
};
