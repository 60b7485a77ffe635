/*
 * Checks the data side of rendering without drawing anything: the render texture pool, meshes,
 * materials and shaders, renderers with their bounds, cloning and the global render settings. A
 * recurring theme is ownership: shared meshes and materials stay untouched because a renderer or
 * filter makes its own copy on first request. The pool, the shader registry and the render
 * settings are static, so tests that use them reset them first. Rejected input is checked twice,
 * by the logged error and by the state that stayed unchanged.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/Application.h"
#include "platform/log/LogSinks.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderRegistration.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderVariantCollection.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/StaticBatchingUtility.h"
#include "platform/scene/World.h"
#include "platform/time/Clock.h"

namespace tessary {
namespace {

TEST(RenderTexturePool, ReusesReleasedTexturesOfTheSameDescriptorOnly) {
    // The counts below are absolute, so textures left over from other tests have to go first.
    RenderTexture::ClearTemporaryPool();
    auto a = RenderTexture::GetTemporary(256, 256, 24);
    auto b = RenderTexture::GetTemporary(256, 256, 24);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isTemporary());
    EXPECT_TRUE(a->IsCreated());
    // Releasing moves the texture to the free list and ends its temporary status, but the object
    // stays valid.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_FALSE(a->isTemporary());
    EXPECT_EQ(RenderTexture::temporaryFreeCount(), 1);

    // Another descriptor never takes the free one.
    auto other = RenderTexture::GetTemporary(256, 256, 0);
    EXPECT_NE(other, a);
    auto halfFormat = RenderTexture::GetTemporary(256, 256, 24, RenderTextureFormat::ARGBHalf);
    EXPECT_NE(halfFormat, a);
    // The same one is handed out again; depth bits normalise (1 bit asks for a 16-bit buffer).
    auto again = RenderTexture::GetTemporary(256, 256, 24);
    EXPECT_EQ(again, a);
    auto oneBit = RenderTexture::GetTemporary(64, 64, 1);
    EXPECT_EQ(oneBit->depth(), 16);
    RenderTexture::ReleaseTemporary(oneBit);
    // The released texture is found under a request for 16 bits, so the pool compares the
    // normalised depth and not the requested 1.
    EXPECT_EQ(RenderTexture::GetTemporary(64, 64, 16), oneBit);
    // In use are the first texture taken again, b, the one without depth, the half-float one and
    // the 64 by 64 one.
    EXPECT_EQ(RenderTexture::temporaryInUseCount(), 5);

    ScopedLogCapture log;
    RenderTexture::ReleaseTemporary(again);
    RenderTexture::ReleaseTemporary(again);  // twice
    RenderTexture plain(8, 8, 0);
    RenderTexture::ReleaseTemporary(&plain);  // never pooled
    // The first release was valid; the repeat and the texture that never came from the pool log
    // one error each.
    EXPECT_EQ(log->Count(LogLevel::Error), 2u);

    // Only free textures are dropped, so the next request for the same descriptor gets a different
    // texture.
    RenderTexture::ReleaseUnusedTemporaries();
    EXPECT_EQ(RenderTexture::temporaryFreeCount(), 0);
    EXPECT_FALSE(again->IsCreated());
    EXPECT_NE(RenderTexture::GetTemporary(256, 256, 24), again);
    RenderTexture::ClearTemporaryPool();
}

TEST(RenderTextureState, CreatedTexturesRefuseSizeAndSampleChanges) {
    ScopedLogCapture log;
    RenderTexture rt(0, 16, 24);  // bad width: logged, clamped to 1
    EXPECT_EQ(rt.width(), 1);
    // Size and sample count can still change freely until Create is called.
    rt.SetSize(32, 32);
    rt.SetAntiAliasing(4);
    EXPECT_EQ(rt.antiAliasing(), 4);
    rt.Create();
    rt.SetSize(64, 64);
    rt.SetAntiAliasing(2);
    rt.SetAntiAliasing(3);
    EXPECT_EQ(rt.width(), 32);
    EXPECT_EQ(rt.antiAliasing(), 4);
    EXPECT_TRUE(log->Contains("Setting anti-aliasing of already created render texture is not supported!"));
    // The four errors are the zero width, the resize after creation and the two sample changes
    // after creation.
    EXPECT_EQ(log->Count(LogLevel::Error), 4u);
}

TEST(MeshData, IndexFormatSwitchesTo32BitAbove65535Vertices) {
    Mesh mesh;
    // With 65535 vertices the highest index is 65534, which fits in 16 bits.
    mesh.SetVertices(std::vector<Vector3>(65535));
    EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt16);
    mesh.SetVertices(std::vector<Vector3>(65536));
    EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32);
    ScopedLogCapture log;
    // Going back to 16 bits is refused while the mesh has too many vertices for it, and the format
    // stays as it was.
    EXPECT_FALSE(mesh.SetIndexFormat(IndexFormat::UInt16));
    EXPECT_EQ(mesh.indexFormat(), IndexFormat::UInt32);
    // The highest valid index is the vertex count minus one, here 65535, and it must survive
    // storage unchanged.
    EXPECT_TRUE(mesh.SetTriangles({0, 65535, 65534}));
    EXPECT_EQ(mesh.GetTriangles(0)[1], 65535);
}

TEST(MeshData, TrianglesAndStreamsAreValidated) {
    ScopedLogCapture log;
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    // Three kinds of bad input: two indices do not form a triangle, index 4 does not exist among
    // four vertices, and one UV does not match four vertices. None of them may leave partial data
    // behind.
    EXPECT_FALSE(mesh.SetTriangles({0, 1}));
    EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
    EXPECT_FALSE(mesh.SetUVs({{0, 0}}));
    EXPECT_TRUE(log->Contains("multiple of 3"));
    EXPECT_TRUE(log->Contains("out of bounds vertices"));
    EXPECT_TRUE(mesh.triangles().empty());

    // Clockwise seen from -z (the viewer of a default camera): the normal faces the viewer.
    ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
    // For the first triangle the edges are (0, 1, 0) and (1, 1, 0); their cross product is (0, 0,
    // -1), and both triangles lie in the same plane.
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals().size(), 4u);
    for (const Vector3& n : mesh.normals()) EXPECT_TRUE(n == Vector3(0, 0, -1)) << n.ToString();
    EXPECT_TRUE(mesh.bounds().center == Vector3(0.5f, 0.5f, 0));
    EXPECT_TRUE(mesh.bounds().size() == Vector3(1, 1, 0));

    mesh.SetSubMeshCount(2);
    EXPECT_TRUE(mesh.SetTriangles({3, 2, 1}, 1));
    // Six indices from submesh 0 plus three from submesh 1; the combined list spans all submeshes.
    EXPECT_EQ(mesh.triangles().size(), 9u);
    // A submesh that does not exist yields an empty list.
    EXPECT_TRUE(mesh.GetTriangles(5).empty());

    // Shrinking the vertices below what the triangles use clears the triangles.
    log->Clear();
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}});
    // Streams are cut to the new vertex count, while triangles are cleared as a whole because
    // their indices could point past the end.
    EXPECT_EQ(mesh.normals().size(), 2u);
    EXPECT_TRUE(mesh.triangles().empty());
    EXPECT_TRUE(log->Contains("less vertices"));

    mesh.Clear();
    EXPECT_EQ(mesh.vertexCount(), 0);
    // A cleared mesh goes back to one submesh, not zero.
    EXPECT_EQ(mesh.subMeshCount(), 1);
}

TEST(MeshData, CombineMeshesOffsetsIndicesAndPlacesVertices) {
    Mesh tri;
    tri.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    tri.SetTriangles({0, 1, 2});
    Mesh combined;
    // Merged into a single submesh, the second triangle's indices are shifted by the three
    // vertices before it. Its last vertex (1, 0, 0) moves by 10 to (11, 0, 0).
    combined.CombineMeshes({{&tri, 0, Matrix4x4::identity()}, {&tri, 0, Matrix4x4::Translate({10, 0, 0})}});
    EXPECT_EQ(combined.vertexCount(), 6);
    EXPECT_EQ(combined.triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(combined.vertices()[5] == Vector3(11, 0, 0));
    // The earlier content is replaced, not extended. The inputs now stay separate submeshes, but
    // their indices still refer to the common vertex list, so the second starts at 3.
    combined.CombineMeshes({{&tri, 0, {}}, {&tri, 0, {}}}, false, false);
    EXPECT_EQ(combined.subMeshCount(), 2);
    EXPECT_EQ(combined.GetTriangles(1), (std::vector<int>{3, 4, 5}));
}

TEST(Materials, PropertiesByNameAndIdAreTheSameSlot) {
    // Starts from the built-in shaders, so names registered by other tests cannot interfere.
    Shader::ResetForTests();
    Material m("Unlit/Color");
    const int id = Shader::PropertyToID("_Slider");
    EXPECT_EQ(Shader::PropertyToID("_Slider"), id);
    EXPECT_NE(Shader::PropertyToID("_SliderX"), id);
    EXPECT_EQ(Shader::IDToPropertyName(id), "_Slider");
    m.SetFloat("_Slider", 2.5f);
    EXPECT_FLOAT_EQ(m.GetFloat(id), 2.5f);
    // Floats and ints share one slot: 2.5 reads as 2 when converted, and the integer 7 reads back
    // as 7.0.
    EXPECT_EQ(m.GetInt(id), 2);
    m.SetInt(id, 7);
    EXPECT_FLOAT_EQ(m.GetFloat("_Slider"), 7.0f);
    m.SetVector("_Center", {1, 2, 0, 0});
    // Vectors and colours share a slot as well, component by component.
    EXPECT_TRUE(m.GetColor("_Center") == Color(1, 2, 0, 0));
    EXPECT_TRUE(m.HasProperty("_Center"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));  // declared by the shader
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    // Reading a property that is neither set nor declared gives zero instead of failing.
    EXPECT_FLOAT_EQ(m.GetFloat("_Nothing"), 0.0f);

    EXPECT_TRUE(m.color() == Color::white());
    m.SetColor(Color::red());
    // The colour accessors without a name work on the _Color property.
    EXPECT_TRUE(m.GetColor("_Color") == Color::red());
    m.SetMainTextureOffset({0.5f, 0.25f});
    m.SetMainTextureScale({2, 3});
    // Scale and offset are packed into one vector: scale in x and y, offset in z and w.
    EXPECT_TRUE(m.GetVector("_MainTex_ST") == Vector4(2, 3, 0.5f, 0.25f));

    // Copies are independent; the queue follows the shader until set.
    Material copy(m);
    copy.SetFloat(id, 1);
    EXPECT_FLOAT_EQ(m.GetFloat(id), 7.0f);
    EXPECT_EQ(copy.renderQueue(), Shader::kQueueGeometry);
    copy.SetRenderQueue(3100);
    EXPECT_EQ(copy.renderQueue(), 3100);
    // A queue of -1 removes the override, and the shader's own queue applies again.
    copy.SetRenderQueue(-1);
    EXPECT_EQ(copy.renderQueue(), Shader::kQueueGeometry);

    m.EnableKeyword("_FOG_ON");
    m.EnableKeyword("_FOG_ON");
    // Enabling a keyword twice stores it once, so a single disable is enough to remove it.
    EXPECT_EQ(m.shaderKeywords().size(), 1u);
    EXPECT_TRUE(m.IsKeywordEnabled("_FOG_ON"));
    m.DisableKeyword("_FOG_ON");
    EXPECT_FALSE(m.IsKeywordEnabled("_FOG_ON"));
}

TEST(Materials, ShadersAreFoundByRegisteredNamesOnly) {
    Shader::ResetForTests();
    EXPECT_NE(Shader::Find("UI/Default"), nullptr);
    EXPECT_EQ(Shader::Find("Vartel/Projector/ProjectorShadow"), nullptr);
    ScopedLogCapture log;
    Material fallback("Vartel/Projector/ProjectorShadow");
    // An unknown name still produces a usable material: it falls back to a built-in shader and
    // logs the name that was asked for.
    EXPECT_EQ(fallback.shader()->name(), "Hidden/Internal-Colored");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Vartel/Projector/ProjectorShadow"));

    auto registered =
        Shader::Register("Vartel/Projector/ProjectorShadow", Shader::kQueueTransparent, {"_ShadowTex"});
    EXPECT_EQ(Shader::Find("Vartel/Projector/ProjectorShadow"), registered);
    Material m("Vartel/Projector/ProjectorShadow");
    EXPECT_EQ(m.renderQueue(), Shader::kQueueTransparent);
    EXPECT_TRUE(m.HasProperty("_ShadowTex"));

    ShaderVariantCollection collection;
    EXPECT_TRUE(collection.Add({registered, PassType::Normal, {"A", "B"}}));
    // Keywords are compared as a set, so A, B and B, A name the same variant and the second is
    // rejected.
    EXPECT_FALSE(collection.Add({registered, PassType::Normal, {"B", "A"}}));  // same variant
    EXPECT_TRUE(collection.Add({Shader::Find("UI/Default"), PassType::Normal, {}}));
    EXPECT_EQ(collection.variantCount(), 2);
    EXPECT_EQ(collection.shaderCount(), 2);
    EXPECT_FALSE(collection.isWarmedUp());
    collection.WarmUp();
    EXPECT_TRUE(collection.isWarmedUp());
    // Removes the shader registered above so that it does not leak into later tests.
    Shader::ResetForTests();
}

// Gives each test a fresh world and a shader registry holding only the built-in entries, which the
// materials created by name look up.
class RendererFixture : public ::testing::Test {
protected:
    RendererFixture() : world_(std::make_shared<ManualClock>()) { Shader::ResetForTests(); }
    World world_;
};

TEST_F(RendererFixture, MaterialIsAPerRendererCopyOfTheSharedOne) {
    auto shared = std::make_shared<Material>("Standard");
    shared->SetName("Rock");
    auto* a = world_.CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = world_.CreateObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // The first request clones the shared material and makes the clone this renderer's own; later
    // requests return that clone.
    Material* own = a->material();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->name(), "Rock (Instance)");
    EXPECT_EQ(a->material(), own);  // the same copy from then on
    own->SetColor(Color::green());
    EXPECT_TRUE(shared->color() == Color::white());
    // Renderer b never asked for its own material, so it still uses the shared one.
    EXPECT_EQ(b->sharedMaterial(), shared.get());

    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::blue());
    b->SetPropertyBlock(block);
    block.SetColor("_Color", Color::red());  // the renderer kept a copy
    MaterialPropertyBlock read;
    b->GetPropertyBlock(read);
    EXPECT_TRUE(read.GetColor("_Color") == Color::blue());
    EXPECT_TRUE(b->HasPropertyBlock());
    // Reading from a renderer without a block empties the target, so the blue left by the previous
    // read is gone.
    a->GetPropertyBlock(read);
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(RendererFixture, BoundsFollowTheMeshAndTheTransform) {
    SceneObject* o = world_.CreateObject("Mesh");
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, -1}, {1, 1, 1}});
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = o->AddComponent<MeshRenderer>();
    o->transform()->SetPosition({10, 0, 0});
    o->transform()->SetLocalScale({2, 1, 1});
    EXPECT_TRUE(renderer->bounds().center == Vector3(10, 0, 0));
    // The mesh is 2 units wide on each axis; the scale of 2 on x makes it 4, and the position
    // moves the centre to x 10.
    EXPECT_TRUE(renderer->bounds().size() == Vector3(4, 2, 2));

    // The filter's own mesh is a copy; the shared one stays.
    Mesh* own = o->GetComponent<MeshFilter>()->mesh();
    EXPECT_NE(own, mesh.get());
    // Replaces the vertices in the copy only; the shared mesh keeps its two.
    own->SetVertices({{0, 0, 0}});
    EXPECT_EQ(mesh->vertexCount(), 2);

    // The result counts the renderers combined, one here, and the renderer is marked as part of a
    // batch.
    EXPECT_EQ(StaticBatchingUtility::Combine(o), 1);
    EXPECT_TRUE(renderer->isPartOfStaticBatch());
}

TEST_F(RendererFixture, SpriteRendererSizeAndBoundsFollowTheSprite) {
    auto texture = std::make_shared<Texture2D>(256, 128);
    // 200 by 100 pixels at 100 pixels per unit give 2 by 1 units. The UV rectangle is the same
    // area as a fraction of the texture, 200 / 256 and 100 / 128.
    auto sprite = Sprite::Create(texture, {0, 0, 200, 100}, {0, 0}, 100);
    EXPECT_TRUE(sprite->size() == Vector2(2, 1));
    EXPECT_TRUE(sprite->uvRect() == Rect(0, 0, 200.0f / 256, 100.0f / 128));
    auto* r = world_.CreateObject("S")->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSortingOrder(5);
    EXPECT_TRUE(r->size() == Vector2(2, 1));
    // Pivot at the bottom-left: the box extends right and up; flipX mirrors it.
    EXPECT_TRUE(r->localBounds().center == Vector3(1, 0.5f, 0));
    r->SetFlipX(true);
    // The flip mirrors around the pivot rather than the box centre, so the centre moves from x 1
    // to x -1.
    EXPECT_TRUE(r->localBounds().center == Vector3(-1, 0.5f, 0));
    r->SetSize({5, 5});  // ignored while Simple
    EXPECT_TRUE(r->size() == Vector2(2, 1));
    // From here on the set size counts instead of the sprite's own.
    r->SetDrawMode(SpriteDrawMode::Sliced);
    r->SetSize({4, 3});
    EXPECT_TRUE(r->size() == Vector2(4, 3));
}

// Instantiate copies the settings the registration marks for cloning; the rest is what the classes
// copy themselves: an explicit aspect and projection, property blocks, a sprite renderer's stored size.
TEST_F(RendererFixture, CopiesKeepWhatReflectionDoesNotDescribe) {
    RegisterRenderClasses();
    SceneObject* root = world_.CreateObject("Root");
    auto* camera = root->AddComponent<Camera>();
    camera->SetAspect(2.0f);
    const Matrix4x4 projection = Matrix4x4::Ortho(-1, 1, -2, 2, 0.5f, 10);
    camera->SetProjectionMatrix(projection);
    camera->SetDepth(3);

    auto material = std::make_shared<Material>("Standard");
    auto* renderer = root->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(material);
    // Taken before cloning, so the original already has its own material; the block and the mesh
    // below are set up for the same reason.
    Material* own = renderer->material();
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::blue());
    renderer->SetPropertyBlock(block);
    auto* filter = root->AddComponent<MeshFilter>();
    Mesh* ownMesh = filter->mesh();

    auto sprite = Sprite::Create(std::make_shared<Texture2D>(256, 128), {0, 0, 200, 100}, {0, 0}, 100);
    auto* sprites = world_.CreateObject("Sprite", root->transform())->AddComponent<SpriteRenderer>();
    sprites->SetSprite(sprite);
    sprites->SetSize({4, 3});  // kept for the other modes while Simple follows the sprite

    // Children are cloned along with the root, so the sprite object is reached below as the copy's
    // first child.
    SceneObject* copy = world_.Instantiate(*root);
    auto* copiedCamera = copy->GetComponent<Camera>();
    ASSERT_NE(copiedCamera, nullptr);
    EXPECT_FLOAT_EQ(copiedCamera->aspect(), 2.0f);
    EXPECT_TRUE(copiedCamera->hasCustomProjection());
    EXPECT_TRUE(copiedCamera->projectionMatrix() == projection);
    EXPECT_FLOAT_EQ(copiedCamera->depth(), 3.0f);

    // The copy shares the original's own material and mesh until it asks for its own.
    auto* copiedRenderer = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(copiedRenderer->sharedMaterial(), own);
    // Asking the copy for its material clones once more, which keeps later changes to the two
    // objects apart.
    EXPECT_NE(copiedRenderer->material(), own);
    MaterialPropertyBlock read;
    copiedRenderer->GetPropertyBlock(read);
    EXPECT_TRUE(read.GetColor("_Color") == Color::blue());
    auto* copiedFilter = copy->GetComponent<MeshFilter>();
    EXPECT_EQ(copiedFilter->sharedMesh(), ownMesh);
    EXPECT_NE(copiedFilter->mesh(), ownMesh);

    auto* copiedSprites = copy->transform()->GetChild(0)->sceneObject()->GetComponent<SpriteRenderer>();
    EXPECT_EQ(copiedSprites->sprite(), sprite.get());
    EXPECT_TRUE(copiedSprites->size() == Vector2(2, 1));
    copiedSprites->SetDrawMode(SpriteDrawMode::Sliced);
    // The stored size only shows once the mode is no longer Simple, which proves that it was
    // copied and not recomputed from the sprite.
    EXPECT_TRUE(copiedSprites->size() == Vector2(4, 3));
}

TEST(RenderSettingsState, DefaultsAndReset) {
    // Another test may have changed these static values, so the defaults can only be checked after
    // a reset.
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogMode(), FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 300);
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color::red());
    RenderSettings::SetAmbientLight(Color::gray());
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_TRUE(RenderSettings::fogColor() == Color::red());
    // Restores the defaults, so the values set above do not outlast the test.
    RenderSettings::Reset();
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_TRUE(RenderSettings::ambientLight() == Color(0.212f, 0.227f, 0.259f, 1));
}

}  // namespace
}  // namespace tessary
