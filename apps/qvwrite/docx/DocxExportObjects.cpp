#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxExporterInternal.h"

using docx::exporter::kChartNs;
using docx::exporter::kVmlNs;
using docx::exporter::kRel;
using docx::exporter::VmlColour;
using docx::exporter::Points;
using docx::exporter::WrapKindOf;
using docx::exporter::WrapSideOf;
using docx::exporter::AddWrap;

// ---- drawings ----

bool DocxExportContext::WriteChart(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                   const GFontStyle& base, const CharRun& run)
{
    IQVChart* chart = ooxml::DocxChartOf(*document, &anchor);
    if (!chart)
        return false;
    auto* space = ch::C_CT_ChartSpace::create(Ct());
    bool written = false;
    if (space) {
        ooxml::CWOOXMLChart bridge(space, io);
        written = bridge.export_chart(chart);
    }
    chart->Release();
    if (!written) {
        leftOut.push_back(u"a chart of a type the package has no form for");
        return false;
    }
    // Charts share the pictures' numbering: a picture and then a chart give chart2.
    const std::uint32_t drawingId = drawings.nextId++;
    const std::string number = std::to_string(drawingId);
    const std::u16string n(number.begin(), number.end());
    pkgzip::Part* part = AddPart(u"/word/charts/chart" + n + u".xml",
                                 u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml", space, u"chartSpace");
    if (!part)
        return false;
    pending.back().ns = kChartNs;
    pending.back().prefix = u"c";
    const std::u16string id = Relate(current ? current : main, part, u"chart");
    // The object's size in 0.1 mm.
    const SIZE size = anchor.impl ? anchor.impl->get_object_size() : SIZE{0, 0};
    const std::int64_t cx = docx::Mm10ToEmu(std::max<LONG>(size.cx, 0)), cy = docx::Mm10ToEmu(std::max<LONG>(size.cy, 0));
    wml::C_CT_Drawing* drawing = NewRun(p, format, base, run)->append_drawing();
    dml::C_CT_NonVisualDrawingProps* docPr = nullptr;
    dml::C_CT_GraphicalObject* graphic = nullptr;
    qvo::TPtr<qvo::I_anchor> placed = anchor.impl ? qvo::query<qvo::I_anchor>(anchor.impl->object()) : qvo::TPtr<qvo::I_anchor>();
    if (anchor.impl && anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine && placed) {
        // A floating chart keeps its place on the page and wraps as its mode says.
        const qvo::DRect r = placed->get_bounds(document->context);
        auto* a = drawing->append_anchor();
        docx::WriteAnchorPlacement(a, docx::KeptPlacementOf(&anchor),
                                   docx::WrapKindWritten(anchor.impl->holder->mode, docx::KeptPlacementOf(&anchor)),
                                   docx::StackingHeight(*document, &anchor), {});
        a->new_simplePos()->set_x(xmlbind::opt_i64(0));
        a->new_simplePos()->set_y(xmlbind::opt_i64(0));
        docx::WritePositions(a, *document, anchor, docx::KeptPlacementOf(&anchor), std::min(r.x0, r.x1),
                             std::min(r.y0, r.y1), std::fabs(r.x1 - r.x0), std::fabs(r.y1 - r.y0), false);
        a->new_extent()->set_cx(xmlbind::opt_i64(cx));
        a->new_extent()->set_cy(xmlbind::opt_i64(cy));
        docPr = a->new_docPr();
        a->new_cNvGraphicFramePr();
        graphic = a->new_graphic();
    } else {
        auto* inl = drawing->append_inline_();
        docx::WriteInlinePlacement(inl, docx::KeptPlacementOf(&anchor), {});
        inl->new_extent()->set_cx(xmlbind::opt_i64(cx));
        inl->new_extent()->set_cy(xmlbind::opt_i64(cy));
        docPr = inl->new_docPr();
        graphic = inl->new_graphic();
    }
    docPr->set_id(xmlbind::opt_u32(drawingId));
    docPr->set_name(xmlbind::opt_string(u"Chart " + n));
    dml::C_CT_GraphicalObjectData* data = graphic->new_graphicData();
    data->set_uri(xmlbind::opt_string(std::u16string(kChartNs)));
    auto* ref = ch::C_CT_RelId::create(Ct());
    ref->set_element_name(kChartNs, u"c", u"chart");
    ref->set_id(xmlbind::opt_string(id));
    data->add_any(ref);
    return true;
}

void DocxExportContext::WriteTextBoxFrame(wml::C_CT_P* p, const CFrame& frame)
{
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();
    auto* e = msox::vml::C_CT_Shape::create(scope);
    auto* box = msox::vml::C_CT_Textbox::create(scope);
    if (!e || !box || !frame.contentBody)
        return;
    constexpr LONG kTextBox = 202;
    auto* pict = p->append_r()->append_pict();
    if (shapetypes.insert({part, kTextBox}).second) {
        msox::vml::C_CT_Shapetype* shapetype = nullptr;
        if (dgxio::make_shapetype(kTextBox, io, shapetype) && shapetype) {
            shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
            pict->add_any(shapetype);
        }
    }
    // The place as the frame's framed paragraphs give it: x from the text area or the page, y
    // from its page's top edge or from its paragraph.
    std::u16string style = u"position:absolute;margin-left:" + Points(frame.x) + u";margin-top:" + Points(frame.y) +
                           u";width:" + Points(std::max<INT>(1, frame.width)) + u";height:" +
                           Points(std::max<INT>(1, frame.height)) + u";mso-position-horizontal-relative:" +
                           (frame.hAnchor == 0 ? u"margin" : u"page") + u";mso-position-vertical-relative:" +
                           (frame.vAnchor == 2 ? u"text" : u"page");
    const std::string number = std::to_string(1024 + ++vmlShapes);
    e->set_element_name(kVmlNs, u"v", u"shape");
    e->set_id(xmlbind::opt_string(u"_x0000_s" + std::u16string(number.begin(), number.end())));
    e->set_type(xmlbind::opt_string(u"#_x0000_t202"));
    e->set_style(xmlbind::opt_string(style));
    // The box's own line and fill, else none (VML's default is a black line on white).
    e->set_filled(xmlbind::opt_bool(frame.boxFill != COLORREF(-1)));
    if (frame.boxFill != COLORREF(-1))
        e->set_fillcolor(xmlbind::opt_string(VmlColour(LONG_PTR(frame.boxFill))));
    e->set_stroked(xmlbind::opt_bool(frame.boxLine != COLORREF(-1)));
    if (frame.boxLine != COLORREF(-1)) {
        e->set_strokecolor(xmlbind::opt_string(VmlColour(LONG_PTR(frame.boxLine))));
        e->set_strokeweight(xmlbind::opt_string(Points(std::max<INT>(0, frame.boxLineWidth))));
    }
    box->set_element_name(kVmlNs, u"v", u"textbox");
    // A frame whose height follows its text keeps doing so; the height written is the last laid out.
    if (frame.heightMode == 0)
        box->set_style(xmlbind::opt_string(u"mso-fit-shape-to-text:t"));
    // The frame's text keeps its distance from the edges.
    const std::u16string across = Points(std::max<INT>(0, frame.hPadding)), down = Points(std::max<INT>(0, frame.vPadding));
    box->set_inset(xmlbind::opt_string(across + u"," + down + u"," + across + u"," + down));
    wml::C_CT_Hyperlink* const outer = std::exchange(link, nullptr);
    WriteBody(box->new_txbxContent(), frame.contentBody, false);
    link = outer;
    e->push_textbox(box);
    // Text round the box (square), under it (none), or above and below it only.
    AddWrap(e, scope, frame.wrapAround ? 1 : frame.wrapExcluded ? 0 : 4, frame.wrapSide);
    pict->add_any(e);
}

bool DocxExportContext::WriteOle(wml::C_CT_P* p, GFieldAnchor& anchor, const GFontStyle& format,
                                 const GFontStyle& base, const CharRun& run)
{
    docx::OleExport ole;
    int saved = docx::SaveOleObject(*document, anchor, ole);
    std::u16string pictureExtension = u"emf", pictureType = u"image/x-emf";
    if (saved == 0) {
        // An object whose class does not run here goes back as the file gave it, around the
        // picture that stood in for it.
        const FileWrap* kept = docx::KeptPlacementOf(&anchor);
        const FileWrap::Embedding* embedding = kept ? kept->embedding.get() : nullptr;
        std::vector<char> picture;
        if (!embedding || embedding->progId.empty() || embedding->bytes.empty() ||
            !docx::PictureOf(&anchor, drawings, picture, pictureExtension, pictureType))
            return false;
        ole.progId = embedding->progId;
        ole.storage = embedding->bytes;
        ole.icon = embedding->icon;
        ole.picture.assign(picture.begin(), picture.end());
        saved = 1;
    }
    if (saved < 0 || ole.progId.empty()) {
        leftOut.push_back(u"an embedded object that cannot be saved into the package, or a link without its source (its picture stands in)");
        return false;
    }
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(anchor.impl->object());
    if (!placed)
        return false;
    pkgzip::Part* part = current ? current : main;
    xmlbind::impl::CTSCOPE* scope = Ct();
    const qvo::DRect r = placed->get_rect(c);
    const double width = std::fabs(r.x1 - r.x0), height = std::fabs(r.y1 - r.y0);
    const bool floating = anchor.impl->holder && anchor.impl->holder->mode != CWPlaceHolder::InLine;
    const VmlPlace place = floating ? VmlPlaceOf(anchor, r) : VmlPlace{};
    std::u16string style;
    if (floating)
        style = u"position:absolute;" + place.left + place.top;
    style += u"width:" + Points(width) + u";height:" + Points(height) + place.tail;

    // The shape and the object each take a number; the embedding is named after the object's.
    const std::u16string shapeId = docx::VmlObjectId(std::uint32_t(++vmlShapes));
    const std::uint32_t number = std::uint32_t(++vmlShapes);
    const bool linked = !ole.linkSource.empty();
    std::u16string embeddingId;
    if (linked) {
        // The source is only named: an address of the file, never opened here.
        pkgzip::Relationship* r =
            part ? part->relationships().add_external(
                       pkgzip::URI(docx::LinkTargetOut(*document, u"oleObject", ole.linkSource, u"file:///" + ole.linkSource)),
                       kRel + u"oleObject")
                 : nullptr;
        if (!r) {
            error = "cannot relate the linked object's source";
            return false;
        }
        embeddingId = r->id();
    } else {
        const std::string digits = std::to_string(number);
        pkgzip::Part* embedding =
            package->create_part(u"/word/embeddings/oleObject" + std::u16string(digits.begin(), digits.end()) + u".bin",
                                 u"application/vnd.openxmlformats-officedocument.oleObject");
        xmlbind::stream_ptr stream = embedding ? embedding->stream() : nullptr;
        if (!stream) {
            error = "cannot create the embedding part";
            return false;
        }
        stream->seek(0);
        stream->write(ole.storage.data(), ole.storage.size());
        embeddingId = Relate(part, embedding, u"oleObject");
    }
    std::u16string pictureId;
    if (!ole.picture.empty()) {
        const std::string n = std::to_string(++drawings.media);
        pkgzip::Part* media =
            package->create_part(u"/word/media/image" + std::u16string(n.begin(), n.end()) + u"." + pictureExtension,
                                 pictureType);
        if (xmlbind::stream_ptr bytes = media ? media->stream() : nullptr) {
            bytes->seek(0);
            bytes->write(ole.picture.data(), ole.picture.size());
            pictureId = Relate(part, media, u"image");
        }
    }

    wml::C_CT_Object* object = NewRun(p, format, base, run)->append_object();
    // The object's size in twips, as its server last gave it.
    object->set_dxaOrig(xmlbind::opt_i32(std::int32_t(std::lround(width * 1440.0 / 254.0))));
    object->set_dyaOrig(xmlbind::opt_i32(std::int32_t(std::lround(height * 1440.0 / 254.0))));
    constexpr LONG kPictureFrame = 75;
    if (shapetypes.insert({part, kPictureFrame}).second) {
        msox::vml::C_CT_Shapetype* shapetype = nullptr;
        if (dgxio::make_shapetype(std::int32_t(kPictureFrame), io, shapetype) && shapetype) {
            shapetype->set_element_name(kVmlNs, u"v", u"shapetype");
            object->add_any(shapetype);
        }
    }
    auto* shape = msox::vml::C_CT_Shape::create(scope);
    shape->set_element_name(kVmlNs, u"v", u"shape");
    shape->set_id(xmlbind::opt_string(shapeId));
    shape->set_type(xmlbind::opt_string(u"#_x0000_t75"));
    shape->set_style(xmlbind::opt_string(style));
    if (!pictureId.empty()) {
        auto* data = shape->append_imagedata();
        data->set_rel_id(xmlbind::opt_string(pictureId));
        data->set_title(xmlbind::opt_string(u""));
    }
    if (floating)
        AddWrap(shape, scope, WrapKindOf(*anchor.impl->holder), WrapSideOf(*anchor.impl->holder));
    object->add_any(shape);
    auto* o = msox::office::office::C_CT_OLEObject::create(scope);
    o->set_element_name(u"urn:schemas-microsoft-com:office:office", u"o", u"OLEObject");
    constexpr std::uint32_t kEmbed = 1, kLink = 2, kContent = 1, kIcon = 2; // literal positions
    o->set_Type(xmlbind::opt_u32(linked ? kLink : kEmbed));
    o->set_ProgID(xmlbind::opt_string(ole.progId));
    o->set_ShapeID(xmlbind::opt_string(shapeId));
    o->set_DrawAspect(xmlbind::opt_u32(ole.icon ? kIcon : kContent));
    o->set_ObjectID(xmlbind::opt_string(docx::VmlObjectId(number)));
    o->set_id(xmlbind::opt_string(embeddingId));
    object->add_any(o);
    return true;
}
