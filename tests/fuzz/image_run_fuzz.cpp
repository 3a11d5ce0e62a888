// libFuzzer target over compiled module images: the first line of an input is the entry
// call, the rest an image (plain or compressed), placed by the image loader as the module of
// a CGI request ("t.jo") and run with the entry call in-process. Loops stop after the fuzz
// build's budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/field_codec.h"
#include "engine/values/text_builder.h"
#include "tests/fuzz/fuzz_run.h"

namespace {

std::string counted_text(const std::string& text)
{
    char stack[64];
    TextBuilder out(stack, sizeof stack);
    int32_t n = encode_text_field(text.c_str(), out);
    return std::string(out.text, static_cast<size_t>(n));
}

std::string counted_number(size_t n)
{
    std::string digits = std::to_string(n);
    return std::to_string(digits.size()) + digits;
}

// P with the entry call, M with the one module path.
std::string request_body(const std::string& entry_call)
{
    std::string path = counted_text("t.jo");
    return "P" + counted_text(entry_call) + "M" + counted_number(1) + counted_number(path.size()) + path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_fuzz_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input = split_fuzz_input(data, size);
    write_module_file("t.jo", input.payload, input.payload_size);
    std::string body = request_body(input.entry_call);
    run_request_in_process(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    return 0;
}
