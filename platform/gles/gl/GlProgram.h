#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace platform {

// A linked GLSL ES program; compile errors go to the engine log and leave it invalid.
class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const char* name, const char* vertexSource, const char* fragmentSource);
    // The source with `lines` (such as "#define SHAPE 1\n") right after its #version line, which
    // must stay first.
    static std::string WithLines(const char* source, const std::string& lines);
    bool valid() const { return id_ != 0; }
    GLuint id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void Use() const { glUseProgram(id_); }

  private:
    GLuint id_ = 0;
};

}  // namespace platform
