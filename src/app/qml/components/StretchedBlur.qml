import QtQuick
import Qt5Compat.GraphicalEffects

// A window-sized blur of `source` whose spread is 3 % of this item's width across and 3 %
// of its height down, at any size: the source is copied into a small square texture,
// blurred there, and the result stretched back over the item.
Item {
    id: root

    property Item source: null
    // The side of the square copy the blur works on.
    readonly property int texels: 200

    ShaderEffectSource {
        id: texture
        sourceItem: root.source
        textureSize.width: root.texels
        textureSize.height: root.texels
        smooth: true
        visible: false
    }

    FastBlur {
        width: root.texels
        height: root.texels
        source: texture
        // FastBlur's radius spreads about 1 / 1.6 of itself.
        radius: 0.03 * 1.6 * root.texels
        cached: false
        layer.enabled: root.visible
        layer.smooth: true
        transform: Scale {
            xScale: root.width / root.texels
            yScale: root.height / root.texels
        }
    }
}
