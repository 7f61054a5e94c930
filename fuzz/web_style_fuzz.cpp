// A server's stylesheet, linked from a page that uses the usual elements, through the web
// view's engine.
#include "GrowingMutator.h"
#include "WebPageRun.h"

#include <string>

namespace {

// The page links its stylesheet as fuzz.css and also carries an inline style. It mixes Chinese and
// Latin text, lists, a table with colspan and rowspan, a sized image, a float and absolute
// positioning, so the input's rules meet most layout paths.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="fuzz.css">
<style>body{margin:8px}</style></head>
<body><h1 class="title" id="top">题目 Title</h1>
<div class="box"><p>一段文字 <b>bold</b> <i>italic</i> <a href="next.html">link</a> <span style="color:red">span</span></p>
<ul><li>one</li><li>two <em>three</em></li></ul><ol start="3"><li>x</li></ol>
<table border="1"><tr><th>A</th><th colspan="2">B</th></tr><tr><td>1</td><td>2</td><td rowspan="2">3</td></tr></table>
<img src="pic.png" width="20" height="10"><br><pre>pre  text</pre><blockquote>quote</blockquote>
<div style="float:left;width:50%">float</div><div style="position:absolute;top:5px">abs</div>
<hr><small>small</small><sup>1</sup><sub>2</sub></div></body></html>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string css(reinterpret_cast<const char*>(data), size);
    // The input bytes, unchecked as UTF-8, are served as the body at kStylesheetAddress.
    WebPageRun::run(kPage, {{WebPageRun::kStylesheetAddress, css}});
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    // Mutation is done by GrowingMutator in its CSS kind.
    return GrowingMutator::mutate(data, size, maxSize, seed, GrowingMutator::Kind::Css);
}
