// Constants of the trigonometric functions, generated once with MPFR and checked
// against it by tests/trig_test.cpp (which can also write this file again).
//
// Each constant c is given as words of floor(c * 2^(64 * count)), most significant
// word first: word i holds the bits of weights 2^-(64 i + 1) to 2^-(64 i + 64).
#pragma once

#include <array>
#include <cstdint>

namespace mg::trig_tables {

// 2/pi: enough bits to reduce every finite extended value, with a full-precision
// window behind the highest exponent.
inline constexpr std::array<std::uint64_t, 265> kTwoOverPi = {
    0xa2f9836e4e441529u, 0xfc2757d1f534ddc0u, 0xdb6295993c439041u, 0xfe5163abdebbc561u,
    0xb7246e3a424dd2e0u, 0x06492eea09d1921cu, 0xfe1deb1cb129a73eu, 0xe88235f52ebb4484u,
    0xe99c7026b45f7e41u, 0x3991d639835339f4u, 0x9c845f8bbdf9283bu, 0x1ff897ffde05980fu,
    0xef2f118b5a0a6d1fu, 0x6d367ecf27cb09b7u, 0x4f463f669e5fea2du, 0x7527bac7ebe5f17bu,
    0x3d0739f78a5292eau, 0x6bfb5fb11f8d5d08u, 0x56033046fc7b6babu, 0xf0cfbc209af4361du,
    0xa9e391615ee61b08u, 0x6599855f14a06840u, 0x8dffd8804d732731u, 0x06061556ca73a8c9u,
    0x60e27bc08c6b47c4u, 0x19c367cddce8092au, 0x8359c4768b961ca6u, 0xddaf44d15719053eu,
    0xa5ff07053f7e33e8u, 0x32c2de4f98327dbbu, 0xc33d26ef6b1e5ef8u, 0x9f3a1f35caf27f1du,
    0x87f121907c7c246au, 0xfa6ed5772d30433bu, 0x15c614b59d19c3c2u, 0xc4ad414d2c5d000cu,
    0x467d862d71e39ac6u, 0x9b0062337cd2b497u, 0xa7b4d55537f63ed7u, 0x1810a3fc764d2a9du,
    0x64abd770f87c6357u, 0xb07ae715175649c0u, 0xd9d63b3884a7cb23u, 0x24778ad623545ab9u,
    0x1f001b0af1dfce19u, 0xff319f6a1e666157u, 0x9947fbacd87f7eb7u, 0x652289e83260bfe6u,
    0xcdc4ef09366cd43fu, 0x5dd7de16de3b5892u, 0x9bde2822d2e88628u, 0x4d58e232cac616e3u,
    0x08cb7de050c017a7u, 0x1df35be01834132eu, 0x6212830148835b8eu, 0xf57fb0adf2e91e43u,
    0x4a48d36710d8ddaau, 0x425faece616aa428u, 0x0ab499d3f2a6067fu, 0x775c83c2a3883c61u,
    0x78738a5a8cafbdd7u, 0x6f63a62dcbbff4efu, 0x818d67c12645ca55u, 0x36d9cad2a8288d61u,
    0xc277c9121426049bu, 0x4612c459c444c5c8u, 0x91b24df31700ad43u, 0xd4e5492910d5fdfcu,
    0xbe00cc941eeece70u, 0xf53e1380f1ecc3e7u, 0xb328f8c79405933eu, 0x71c1b3092ef3450bu,
    0x9c12887b20ab9fb5u, 0x2ec292472f327b6du, 0x550c90a7721fe76bu, 0x96cb314a1679e279u,
    0x4189dff49794e884u, 0xe6e29731996bed88u, 0x365f5f0efdbbb49au, 0x486ca46742727132u,
    0x5d8db8159f09e5bcu, 0x25318d3974f71c05u, 0x30010c0d68084b58u, 0xee2c90aa4702e774u,
    0x24d6bda67df77248u, 0x6eef169fa6948ef6u, 0x91b45153d1f20acfu, 0x3398207e4bf56863u,
    0xb25f3edd035d407fu, 0x8985295255c06437u, 0x10d86d324832754cu, 0x5bd4714e6e5445c1u,
    0x090b69f52ad56614u, 0x9d072750045ddb3bu, 0xb4c576ea17f9877du, 0x6b49ba271d296996u,
    0xacccc65414ad6ae2u, 0x9089d98850722cbeu, 0xa4049407777030f3u, 0x27fc00a871ea49c2u,
    0x663de06483dd9797u, 0x3fa3fd94438c860du, 0xde41319d39928c70u, 0xdde7b7173bdf082bu,
    0x3715a0805c93805au, 0x921110d8e80faf80u, 0x6c4bffdb0f903876u, 0x185915a562bbcb61u,
    0xb989c7bd401004f2u, 0xd2277549f6b6ebbbu, 0x22dbaa140a2f2689u, 0x768364333b091a94u,
    0x0eaa3a51c2a31daeu, 0xedaf12265c4dc26du, 0x9c7a2d9756c0833fu, 0x03f6f0098c402b99u,
    0x316d07b43915200cu, 0x5bc3d8c492f54badu, 0xc6a5ca4ecd37a736u, 0xa9e69492ab6842ddu,
    0xde6319ef8c76528bu, 0x6837dbfcaba1ae31u, 0x15dfa1ae00dafb0cu, 0x664d64b705ed3065u,
    0x29bf56573aff47b9u, 0xf96af3be75df9328u, 0x3080abf68c6615cbu, 0x040622fa1de4d9a4u,
    0xb33d8f1b5709cd36u, 0xe9424ea4be13b523u, 0x331aaaf0a8654fa5u, 0xc1d20f3f0bcd785bu,
    0x76f923048b7b7217u, 0x8953a6c6e26e6f00u, 0xebef584a9bb7dac4u, 0xba66aacfcf761d02u,
    0xd12df1b1c1998c77u, 0xadc3da4886a05df7u, 0xf480c62ff0ac9aecu, 0xddbc5c3f6dded01fu,
    0xc790b6db2a3a25a3u, 0x9aaf009353ad0457u, 0xb6b42d297e804ba7u, 0x07da0eaa76a1597bu,
    0x2a12162db7dcfde5u, 0xfafedb89fdbe896cu, 0x76e4fca90670803eu, 0x156e85ff87fd073eu,
    0x2833676186182aeau, 0xbd4dafe7b36e6d8fu, 0x3967955bbf3148d7u, 0x8416df30432dc735u,
    0x6125ce70c9b8cb30u, 0xfd6cbfa200a4e46cu, 0x05a0dd5a476f21d2u, 0x1262845cb9496170u,
    0xe0566b0152993755u, 0x50b7d51ec4f1335fu, 0x6e13e4305da92e85u, 0xc3b21d3632a1a4b7u,
    0x08d4b1ea21f716e4u, 0x698f77ff2780030cu, 0x2d408da0cd4f99a5u, 0x20d3a2b30a5d2f42u,
    0xf9b4cbda11d0be7du, 0xc1db9bbd17ab81a2u, 0xca5c6a0817552e55u, 0x0027f0147f8607e1u,
    0x640b148d4196debeu, 0x872afddab6256b34u, 0x897bfef3059ebfb9u, 0x4f6a68a82a4a5ac4u,
    0x4fbcf82d985ad795u, 0xc7f48d4d0da63a20u, 0x5f57a4b13f149538u, 0x800120cc86dd71b6u,
    0xdec9f560bf11654du, 0x6b0701acb08cd0c0u, 0xb24855510efb1ec3u, 0x72953b06a33540c0u,
    0x7bdc06cc45e0fa29u, 0x4ec8cad641f3e8deu, 0x647cd8649b31bed9u, 0xc397a4d45877c5e3u,
    0x6913daf03c3aba46u, 0x18465f7555f5bdd2u, 0xc6926e5d2eaced44u, 0x0e423e1c87c461e9u,
    0xfd29f3d6e7ca7c22u, 0x35916fc5e0088dd7u, 0xffe26a6ec6fdb0c1u, 0x0893745d7cb2ad6bu,
    0x9d6ecd7b723e6a11u, 0xc6a9cff7df7329bau, 0xc9b55100b70db2e2u, 0x24ba74607de58ad8u,
    0x742c150d0c188194u, 0x667e162901767a9fu, 0xbefdfdef4556367eu, 0xd913d9ecb9ba8bfcu,
    0x97c427a831c36ef1u, 0x36c59456a8d8b5a8u, 0xb40ecccf2d891234u, 0x576f89562ce3ce99u,
    0xb920d6aa5e6b9c2au, 0x3ecc5f114a0bfdfbu, 0xf4e16d3b8e2c86e2u, 0x84d4e9a9b4fcd1eeu,
    0xefc9352e61392f44u, 0x2138c8d91b0afc81u, 0x6a4afbd81c2f84b4u, 0x538c994ecc2254dcu,
    0x552ad6c6c096190bu, 0xb8701a649569605au, 0x26ee523f0f117f11u, 0xb5f4f5cbfc2dbc34u,
    0xeebc34cc5de8605eu, 0xdd9b8e67ef3392b8u, 0x17c99b5861bc57e1u, 0xc68351103ed84871u,
    0xdddd1c2da118af46u, 0x2c21d7f359987ad9u, 0xc0549efa864ffc06u, 0x56ae79e536228922u,
    0xad38dc9367aae855u, 0x3826829be7caa40du, 0x51b133990ed7a948u, 0x0569f0b265a7887fu,
    0x974c8836d1f9b392u, 0x214a827b21cf98dcu, 0x9f405547dc3a74e1u, 0x42eb67df9dfe5fd4u,
    0x5ea4677b7aacbaa2u, 0xf65523882b55ba41u, 0x086e59862a218347u, 0x39e6e389d49ee540u,
    0xfb49e956ffca0f1cu, 0x8a59c52bfa94c5c1u, 0xd3cfc50fae5adb86u, 0xc5476243853b8621u,
    0x94792c8761107b4cu, 0x2a1a2c8012bf4390u, 0x2688893c78e4c4a8u, 0x7bdbe5c23ac4eaf4u,
    0x268a67f7bf920d2bu, 0xa365b1933d0b7cbdu, 0xdc51a463dd27dde1u, 0x6919949a9529a828u,
    0xce68b4ed09209f44u, 0xca984e638270237cu, 0x7e32b90f8ef5a7e7u, 0x561408f1212a9db5u,
    0x4d7e6f5119a5abf9u, 0xb5d6df8261dd9602u, 0x36169f3ac4a1a283u, 0x6ded727a8d39a9b8u,
    0x825c326b5b2746edu, 0x34007700d255f4fcu, 0x4d59018071e0e13fu, 0x89b295f364a8f1aeu,
    0xa74b38fc4ceab2bbu, 0x47270babc3a734bau, 0x6052dd34f8563aebu, 0x7e8a31bb365895b7u,
    0x47f7a994c3aad392u,
};

// pi/4, to the width of the widest evaluation.
inline constexpr std::array<std::uint64_t, 7> kQuarterPi = {
    0xc90fdaa22168c234u, 0xc4c6628b80dc1cd1u, 0x29024e088a67cc74u, 0x020bbea63b139b22u,
    0x514a08798e3404ddu, 0xef9519b3cd3a431bu, 0x302b0a6df25f1437u,
};

}  // namespace mg::trig_tables
