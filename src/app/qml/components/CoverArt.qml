import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// The cover view of every list, page, bar and dialog: a rounded surface that shows an
// image file (`path`), else a record's picture (loaded on demand), an empty square while
// it loads, and the music note when there is no picture.
Item {
    id: root

    // Width and height of the image; undefined lets the image fill the parent.
    property var size: undefined
    property real radius: 0
    // A CoverPictureHandle, or undefined.
    property var picture: undefined
    // An image file shown instead of the picture (a replacement picture being chosen).
    property string path: ""
    property real elevation: 0
    // The surface behind the image; transparent by default.
    property color color: "transparent"
    // Decode at four times the size in width instead of the whole picture.
    property bool resize: true
    // The width decoded, in sizes; a grid of many covers decodes at the size drawn (the
    // window's pixel ratio), so that each frame copies its pictures instead of shrinking them.
    property real decodeScale: 4
    // The music note's colour: the icon colour of the screen family showing.
    property color iconColor: ColorManager.specificIconColor
    // Pairs this cover with the cover of the same tag on the page it opens or the list
    // below it: the cover flies between the two as the page opens and closes
    // (navigation/CoverFlight). Empty: the cover takes no part in flights.
    property string flightTag: ""
    // Set while a copy of the cover flies in its place.
    property bool flightHidden: false

    // The note draws its own faint surface when the caller gave none.
    readonly property bool notesOwnSurface: color.a === 0
    readonly property bool hasSize: typeof size === "number" && !isNaN(size)
    // What shows: CoverArtSource.Empty, .Image or .MusicNote, and the image's status.
    readonly property int content: coverSource.content
    readonly property int imageStatus: image.status
    readonly property bool showsMusicNote: coverSource.content === CoverArtSource.MusicNote
                                           || (coverSource.content === CoverArtSource.Image
                                               && image.status === Image.Error)

    opacity: flightHidden ? 0 : 1
    implicitWidth: hasSize ? size : (parent ? parent.width : 0)
    implicitHeight: hasSize ? size : (parent ? parent.height : 0)

    CoverArtSource {
        id: coverSource
        picture: root.picture
        path: root.path
    }

    // Effects and the note are made only where they show: a long list makes many covers.
    // The shadow is cast by a shape of the cover's outline: taking the cover itself as the
    // source made the effect draw a squeezed copy of the picture over it. The effect draws
    // its source over the shadow, so the outline is cut out again: only the shadow outside
    // the cover stays, and a cover without a picture keeps its own surface (no black square).
    Loader {
        id: shadow
        readonly property real margin: Math.ceil(root.elevation * 3)
        x: -margin
        y: -margin
        width: root.width + 2 * margin
        height: root.height + 2 * margin
        active: root.elevation > 0
        sourceComponent: Item {
            Item {
                id: outline
                anchors.fill: parent
                visible: false
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: shadow.margin
                    radius: root.radius
                    color: "black"
                }
            }
            DropShadow {
                id: castShadow
                anchors.fill: parent
                visible: false
                source: outline
                radius: root.elevation * 2
                samples: Math.min(2 * Math.ceil(radius) + 1, 33)
                verticalOffset: root.elevation / 2
                color: "#40000000"
                // Drawn once per size, not on every frame of the screen around it.
                cached: true
            }
            OpacityMask {
                anchors.fill: parent
                source: castShadow
                maskSource: outline
                invert: true
                cached: true
            }
        }
    }

    // The corners are rounded by a shader that draws the picture straight from its texture
    // (no layer, no mask: a long list scrolls without an offscreen pass per cover). The
    // software renderer draws no shaders: there the picture itself shows, square.
    readonly property bool roundsByShader: root.radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software

    Item {
        id: surface
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: root.color
        }

        // The image shown last stays until the next one is ready.
        Image {
            id: previous
            readonly property bool shows: image.status === Image.Loading && status === Image.Ready
            anchors.fill: parent
            asynchronous: true
            fillMode: image.fillMode
            sourceSize: image.sourceSize
            visible: shows && !root.roundsByShader
        }

        Image {
            id: image
            objectName: "coverImage"
            anchors.fill: parent
            asynchronous: true
            fillMode: root.hasSize ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            sourceSize.width: root.hasSize && root.resize ? Math.floor(root.size * root.decodeScale) : 0
            source: coverSource.content === CoverArtSource.Image ? coverSource.source : ""
            visible: status === Image.Ready && !root.roundsByShader
            onStatusChanged: {
                if (status === Image.Ready)
                    previous.source = source
            }
        }

        Loader {
            anchors.fill: parent
            active: root.roundsByShader
            sourceComponent: ShaderEffect {
                readonly property Image shown: previous.shows ? previous : image
                readonly property var source: shown
                // Where the picture lies, centred and fitted into or cropped to the item as
                // the image's fill mode says, in fractions of the item.
                readonly property vector4d imageRect: {
                    const w = Math.max(1, width)
                    const h = Math.max(1, height)
                    const iw = Math.max(1, shown.implicitWidth)
                    const ih = Math.max(1, shown.implicitHeight)
                    const scale = shown.fillMode === Image.PreserveAspectFit ? Math.min(w / iw, h / ih)
                                                                             : Math.max(w / iw, h / ih)
                    const pw = iw * scale
                    const ph = ih * scale
                    return Qt.vector4d((w - pw) / 2 / w, (h - ph) / 2 / h, pw / w, ph / h)
                }
                readonly property size itemSize: Qt.size(width, height)
                readonly property real radius: Math.min(root.radius, width / 2, height / 2)
                visible: shown.status === Image.Ready
                fragmentShader: "qrc:/shaders/rounded_image.frag.qsb"
            }
        }

        // No picture and no surface colour given: the note on a faint surface of its own
        // colour, so the cover keeps its square and corners among covers with pictures.
        Rectangle {
            objectName: "musicNoteSurface"
            anchors.fill: parent
            visible: root.showsMusicNote && root.notesOwnSurface
            radius: root.radius
            color: Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, 0.1)
        }

        Loader {
            anchors.centerIn: parent
            active: root.showsMusicNote
            sourceComponent: MusicNoteIcon {
                size: root.notesOwnSurface ? Math.round(Math.min(root.width, root.height) * 0.6)
                                           : (root.hasSize ? root.size : 24)
                color: root.iconColor
            }
        }
    }
}
