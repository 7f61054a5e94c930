#pragma once

namespace platform {

// How a text sits between the left and right edges of its box.
enum class TextAlignment { Left, Center, Right };

}  // namespace platform
