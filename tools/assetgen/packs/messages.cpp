// The messages area: both message files, with a text of our own in English and
// in Chinese for every key the rooms read. The keys built from the tables
// ("task:" and "tips:" with a task's name, "npc:" with a girl's name) are
// listed here too; the tools tests check them against the tables.
#include "data/message_template.h"
#include "pack/area_registry.h"

#include <vector>

namespace {

// Keeps the texts of both languages in a single table and writes them out as two message files. A
// row holds a key with its English and its Chinese text, so both files get the same keys in the
// same order. The area body walks the table once, splits each row over two lists and then gives
// the lists to the pack. A new text is therefore one new row; the code below the table stays as it
// is.
struct Text {
    // Has the form prefix, colon, name, as in "tips:star". The table is not searched for
    // duplicates here: two rows with the same key would both go into both lists.
    const char* key;
    // Give all three strings in a row. A row with fewer still compiles, because aggregate
    // initialisation sets the pointers left out to null.
    const char* english;
    // Typed straight into the source as Chinese characters, so this file must stay saved, and be
    // compiled, as UTF-8 for the bytes to reach the message file unchanged.
    const char* chinese;
};

// clang-format off
const Text kTexts[] = {
    {"tips:love", "Charm points raise your charm level and bring new partners to the ball.", "魅力值会提升你的魅力等级，为舞会带来新的舞伴。"},
    {"tips:star", "Earn stars in every room, then spend them to decorate the stage.", "在每个房间赚取星星，然后用它们来装饰舞台。"},
    {"tips:gift", "Fill the gift bar to open a present full of cloth pieces.", "装满礼物条，就能打开一份装满布料的礼物。"},
    {"tips:boyfriend", "Not enough charm yet! Raise your charm level to meet this partner.", "魅力还不够！提升魅力等级才能认识这位舞伴。"},
    {"tips:craft", "You need more cloth pieces to tailor this garment. Go and win some?", "布料还不够裁制这件衣服。去赢取一些吧？"},
    {"tips:new_cloth", "A new garment is ready! Try it on in the wardrobe?", "新衣服做好了！去衣橱试穿一下吗？"},
    {"tips:diy", "Tailor this garment in the clothing studio first.", "请先在服装工作室裁制这件衣服。"},
    {"tips:letter", "Dress up for the ball to match this theme!", "按照这个主题为舞会打扮起来吧！"},
    {"tips:vote", "The audience is voting now. Good luck!", "观众正在投票，祝你好运！"},
    {"tips:game002", "Not enough stars! Earn some more in the spa.", "星星不够！去水疗室再赚一些吧。"},
    {"tips:game003", "Not enough stars! Earn some more in the hair salon.", "星星不够！去美发沙龙再赚一些吧。"},
    {"tips:game004", "Not enough stars! Earn some more at the make-up table.", "星星不够！去化妆台再赚一些吧。"},
    {"tips:game005", "Not enough stars! Earn some more in the nail salon.", "星星不够！去美甲沙龙再赚一些吧。"},
    {"tips:game006", "Not enough stars! Earn some more in the wardrobe.", "星星不够！去衣橱再赚一些吧。"},
    {"tips:game010", "Not enough stars! Earn some more in the training room.", "星星不够！去训练室再赚一些吧。"},
    {"tips:second001", "So close! Next time the crown is yours.", "只差一点点！下次桂冠就是你的。"},
    {"tips:second002", "A lovely look, but your rival shone a little brighter tonight.", "造型很美，只是今晚对手更耀眼了一点。"},
    {"tips:second003", "Keep practising and try again!", "继续练习，再试一次吧！"},
    {"tips:ladies", "Choose an elegant, ladylike outfit.", "选一套优雅的淑女装扮。"},
    {"tips:princess", "Dress like a princess tonight.", "今晚就打扮成公主吧。"},
    {"tips:fashion", "Show everyone the latest fashion.", "向大家展示最新的时尚潮流。"},
    {"task:ladies", "Ladylike", "淑女风"},
    {"task:princess", "Princess", "公主风"},
    {"task:fashion", "Fashion", "时尚风"},
    {"task:choose001", "I'd love to!", "我很乐意！"},
    {"task:choose002", "Maybe another time.", "下次吧。"},
    {"story:spa001", "Welcome to the spa! Let's get your skin glowing for the ball.", "欢迎来到水疗室！让你的肌肤为舞会焕发光彩吧。"},
    {"story:hair001", "Time for a brand-new hairstyle!", "该换一个全新的发型了！"},
    {"story:hair002", "Wash, cut and style: pick a tool to begin.", "洗发、剪发、造型：选一个工具开始吧。"},
    {"story:nail001", "Let's make your nails shine.", "让你的指甲闪闪发亮吧。"},
    {"story:nail002", "Pick a colour and decorate every nail.", "选一种颜色，装饰每一片指甲。"},
    {"story:cloth", "Tailor a new garment from the cloth pieces you have won.", "用你赢得的布料裁制一件新衣服吧。"},
    {"story:studio", "Strike a pose: the photo studio is ready!", "摆个姿势吧：摄影棚已经准备好了！"},
    {"story:training", "Practise hard to raise your charm.", "努力练习，提升你的魅力。"},
    {"story:story002", "The school ball is only a few days away!", "校园舞会只剩几天了！"},
    {"story:story003", "Every girl wants to be the star of the night.", "每个女孩都想成为当晚的明星。"},
    {"story:story004", "And who will be your partner?", "那么，谁会成为你的舞伴呢？"},
    {"story:story005", "Let's get ready. The school map will show you the way.", "开始准备吧。校园地图会为你指路。"},
    {"friend:text", "You have made a new friend!", "你结交了一位新朋友！"},
    {"friend:text001", "Hi! Are you going to the ball too?", "嗨！你也要去舞会吗？"},
    {"friend:text002", "Hello! You look wonderful today.", "你好！你今天真好看。"},
    {"friend:text005", "Shall we dance?", "我们一起跳舞好吗？"},
    {"friend:text006", "You are the star of the ball!", "你是舞会上最耀眼的明星！"},
    {"tina:text001", "I'm so excited about the ball!", "我好期待这场舞会！"},
    {"tina:text002", "I hope everyone likes my look.", "希望大家都喜欢我的造型。"},
    {"info:contact_us", "Contact us", "联系我们"},
    {"info:like_us", "Like us", "关注我们"},
    {"info:rate_us", "Rate us", "给我们评分"},
    {"message:gohome", "Go back to the school map?", "返回校园地图吗？"},
    {"message:reset", "Start this look over from the beginning?", "要从头开始这个造型吗？"},
    {"train:go", "Go", "开始"},
    {"blog:comment_001", "So pretty!", "好漂亮！"},
    {"blog:comment_002", "I love this look!", "太喜欢这个造型了！"},
    {"blog:comment_003", "Where did you find that dress?", "这条裙子是在哪儿找到的？"},
    {"blog:comment_004", "You look amazing!", "你看起来美极了！"},
    {"blog:comment_005", "Queen of the ball!", "舞会女王！"},
    {"npc:npc001", "Amy", "艾米"},
    {"npc:npc002", "Bella", "贝拉"},
    {"npc:npc003", "Chloe", "克洛伊"},
    {"npc:npc004", "Daisy", "黛西"},
    {"npc:npc005", "Emma", "艾玛"},
    {"npc:npc006", "Fiona", "菲奥娜"},
    {"npc:npc007", "Grace", "格蕾丝"},
    {"npc:npc008", "Hannah", "汉娜"},
    {"npc:npc009", "Ivy", "艾薇"},
    {"npc:npc010", "Julia", "朱莉娅"},
    {"npc:npc011", "Kate", "凯特"},
    {"npc:npc012", "Lily", "莉莉"},
    {"npc:npc013", "Mia", "米娅"},
    {"npc:npc014", "Nora", "诺拉"},
    {"npc:npc015", "Olivia", "奥利维亚"},
    {"npc:npc016", "Penny", "佩妮"},
    {"npc:npc017", "Rose", "罗丝"},
    {"npc:npc018", "Sophie", "索菲"},
    {"npc:npc019", "Tara", "塔拉"},
    {"npc:tina", "Tina", "蒂娜"},
};
// clang-format on

} // namespace

// The body works on a `pack` that the macro supplies. It stands outside the unnamed namespace but
// can still read kTexts, since both are in the same source file.
ASSETGEN_AREA(messages) {
    // Two separate lists, because a message carries one text for its key and the language shows
    // only in the file it goes to.
    std::vector<assetgen::Message> english, chinese;
    // The loop takes its bounds from the array itself, so there is no row count to keep in step
    // when texts are added or removed.
    for (const Text& t : kTexts) {
        // The row for "npc:tina" adds the pair "npc:tina" and "Tina" here, and the pair "npc:tina"
        // and "蒂娜" to the other list.
        english.push_back({t.key, t.english});
        // Takes the key from the same field as the English entry, so the spelling cannot drift
        // apart between the languages.
        chinese.push_back({t.key, t.chinese});
    }
    // Both lists have the same type, so swapping them between these two calls would compile and
    // put each language under the other's file name.
    pack.messages(MessageTemplate::kFile, std::move(english));
    // The moves give the lists away; neither may be read after its call.
    pack.messages(MessageTemplate::kChineseFile, std::move(chinese));
}
