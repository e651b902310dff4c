#pragma once
// Small helpers for the image tests: exception matching and raw buffer access.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "core/exception.h"
#include "image/image.h"

namespace ImageTest {

// Runs f and checks that it throws an Exception with this class, title and message.
inline void expectThrow(const std::function<void()>& f, const std::type_info& type, const std::string& title,
                        const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected [" << title << "] " << message;
  } catch (const Oculomata::Exception& e) {
    EXPECT_EQ(e.type(), type) << e.to_s();
    EXPECT_EQ(e.title(), title) << e.to_s();
    EXPECT_EQ(e.message(), message) << e.to_s();
  }
}

// Byte at memory component index i.
inline unsigned char byteAt(Oculomata::Image& im, long i) {
  return static_cast<unsigned char*>(im.getbitmap(Oculomata::Image::BYTE))[i];
}
inline float floatAt(Oculomata::Image& im, long i) {
  return static_cast<float*>(im.getbitmap(Oculomata::Image::FLOAT))[i];
}

}  // namespace ImageTest
