# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_bytes.cmake
# Writes a C++ source whose function vextral::<name>() returns the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${input_name}; do not edit.\n"
"#include \"tray/tray_icons.h\"\n\n"
"namespace vextral {\n"
"namespace {\n"
"const unsigned char kBytes[${byte_count}] = {\n    ${bytes}\n};\n"
"}  // namespace\n\n"
"std::span<const unsigned char> ${FUNCTION}() { return kBytes; }\n\n"
"}  // namespace vextral\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
