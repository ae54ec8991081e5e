/*
 * Checks choose_content_type. Signature bytes decide before the extension, except for .svg. Known
 * extensions are matched case-sensitively, and anything unrecognised, a double extension included,
 * comes out as text/html.
 */
#include "core/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the test string's bytes to the function as unsigned bytes.
std::string_view choose(const std::string& bytes, std::string_view path) {
  return tolvex::core::choose_content_type({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path);
}

TEST(ChooseContentType, SignatureThenExtension) {
  struct Case {
    std::string bytes;
    std::string path;
    std::string_view expected;
  };
  // Among the cases, <article> is not taken as HTML, so x.txt stays text/plain, and an empty body
  // named a.js still gets text/javascript.
  const Case cases[] = {
      {"<!doctype html><html>", "index.html", "text/html"},
      {"  <HTML lang=en>", "page", "text/html"},
      {"<!doctype html>", "app.js", "text/html"},        // bytes win over the extension
      {"<!doctype html>", "vite.svg", "image/svg+xml"},  // except for ".svg"
      {"<article>", "x.txt", "text/plain"},              // not an HTML tag opening
      {"\x89PNG\r\n\x1A\n....", "logo.css", "image/png"},
      {"%PDF-1.7", "doc", "application/pdf"},
      {"<?xml version=\"1.0\"?>", "feed.json", "text/xml"},
      {"#!/bin/sh\n", "run.txt", "text/x-shellscript"},
      {"export default 1", "index-uCOPYeWP.js", "text/javascript"},
      {"body{}", "a.css", "text/css"},
      {"x", "a.less", "text/css"},
      {"x", "a.mjs", "text/javascript"},
      {"{}", "a.json", "application/json"},
      {"{}", "a.jsonld", "application/ld+json"},
      {"x", "a.csv", "text/csv"},
      {"x", "a.ico", "image/vnd.microsoft.icon"},
      {"x", "a.txt", "text/plain"},
      {"x", "a.bin", "application/octet-stream"},
      {"x", "a.rtf", "application/rtf"},
      {"x", "a.CSS", "text/html"},  // extensions compare case-sensitively
      {"x", "README", "text/html"},
      {"x", "archive.tar.gz", "text/html"},
      {"", "a.js", "text/javascript"},
  };
  for (const auto& c : cases) EXPECT_EQ(choose(c.bytes, c.path), c.expected) << c.path << " / " << c.bytes;
}

}  // namespace
