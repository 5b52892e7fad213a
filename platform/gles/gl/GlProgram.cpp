/*
 * Compiles and links a vertex and a fragment shader into one GL program, logging the driver's
 * message when a stage fails. All of it needs a current GL context except WithLines, which only
 * edits source text before Build.
 */
#include "platform/gles/gl/GlProgram.h"

#include <vector>

#include "engine/EngineLog.h"

namespace platform {

namespace {
GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The driver may report a length of 0; one zeroed byte still makes log.data() a valid
        // empty string.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        engine::EngineLog::LogError(std::string("Shader '") + name +
                                    "' does not compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

std::string GlProgram::WithLines(const char* source, const std::string& lines) {
    std::string s = source;
    const std::size_t eol = s.find('\n');
    // Given "#version 300 es\nvoid main..." the lines go in just before "void". A source with no
    // line break gets one first.
    return eol == std::string::npos ? s + "\n" + lines : s.insert(eol + 1, lines);
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this check, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL only flags attached shaders for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        engine::EngineLog::LogError(std::string("Shader '") + name +
                                    "' does not link: " + log.data());
        glDeleteProgram(p);
        return false;
    }
    // Set only after a successful link, so a failed Build leaves id_ unchanged.
    id_ = p;
    return true;
}

}  // namespace platform
