#version 440

// Draws `source` inside a rectangle with rounded corners of `radius` pixels: the picture
// lies on `imageRect` (x, y, width, height as fractions of the item; a picture cropped to
// the item reaches past it), the item is `itemSize` pixels, and the corners fade over one
// pixel so that their edge is smooth.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 imageRect;
    vec2 itemSize;
    float radius;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 centre = itemSize * 0.5;
    vec2 p = abs(qt_TexCoord0 * itemSize - centre) - (centre - vec2(radius));
    float outside = length(max(p, vec2(0.0))) - radius;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    vec2 t = (qt_TexCoord0 - imageRect.xy) / imageRect.zw;
    bool onImage = all(greaterThanEqual(t, vec2(0.0))) && all(lessThanEqual(t, vec2(1.0)));
    fragColor = onImage ? texture(source, t) * (coverage * qt_Opacity) : vec4(0.0);
}
