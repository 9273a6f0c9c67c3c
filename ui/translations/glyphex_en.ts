<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Glyphex</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>输入文件</source>
        <translation>Source file</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>输出文件</source>
        <translation>Output file</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>帧速:</source>
        <translation>fps:</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>裁剪:</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>时间:</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>帧率:</source>
        <translation>fps:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>载入设置</source>
        <translation>Load settings</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停/步进</source>
        <translation>Pause/Step</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>尺寸:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>取模规则:</source>
        <translation>Rule:</translation>
    </message>
    <message>
        <source>算法:</source>
        <translation>Algo:</translation>
    </message>
    <message>
        <source>四向误差扩散</source>
        <translation>4-way diff.</translation>
    </message>
    <message>
        <source>标准误差扩散</source>
        <translation>Std. diff.</translation>
    </message>
    <message>
        <source>多阀值帧</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>阀值</source>
        <translation>Thr.</translation>
    </message>
    <message>
        <source>灰阶</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>输入浏览</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出浏览</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>跳帧</source>
        <translation>÷10</translation>
    </message>
    <message>
        <source>自动适应</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>反相</source>
        <translation>Inv.</translation>
    </message>
    <message>
        <source>输入文件路径</source>
        <translation>Source file path</translation>
    </message>
    <message>
        <source>要转换的视频或图片</source>
        <translation>The video or picture to convert</translation>
    </message>
    <message>
        <source>输入文件: 选择要转换的视频或图片</source>
        <translation>Source file: choose the video or picture to convert</translation>
    </message>
    <message>
        <source>输入文件: 在两个画面中预览转换, 不写文件</source>
        <translation>Source file: play the conversion in both panes without writing anything</translation>
    </message>
    <message>
        <source>允许修改时间范围、帧速和裁剪</source>
        <translation>Unlock the time range, the source rate and the crop</translation>
    </message>
    <message>
        <source>输入起始时间 (秒)</source>
        <translation>Source start time (s)</translation>
    </message>
    <message>
        <source>从输入的这一秒开始转换; 范围 %1 秒</source>
        <translation>Convert from this second of the source; %1 s</translation>
    </message>
    <message>
        <source>输入结束时间 (秒)</source>
        <translation>Source end time (s)</translation>
    </message>
    <message>
        <source>转换到输入的这一秒为止; 范围 %1 秒</source>
        <translation>Convert up to this second of the source; %1 s</translation>
    </message>
    <message>
        <source>输入帧速 (帧/秒)</source>
        <translation>Source frame rate (fps)</translation>
    </message>
    <message>
        <source>输入每秒的帧数; 范围 %1</source>
        <translation>Frames per second of the source; %1</translation>
    </message>
    <message>
        <source>输入裁剪左边 (像素)</source>
        <translation>Source crop left (px)</translation>
    </message>
    <message>
        <source>裁剪区域的左边, 以输入的像素计; 0 到输入宽度减 1</source>
        <translation>Left edge of the crop in source pixels; 0 to the source width minus 1</translation>
    </message>
    <message>
        <source>输入裁剪上边 (像素)</source>
        <translation>Source crop top (px)</translation>
    </message>
    <message>
        <source>裁剪区域的上边, 以输入的像素计; 0 到输入高度减 1</source>
        <translation>Top edge of the crop in source pixels; 0 to the source height minus 1</translation>
    </message>
    <message>
        <source>输入裁剪宽度 (像素)</source>
        <translation>Source crop width (px)</translation>
    </message>
    <message>
        <source>裁剪区域的宽度, 以输入的像素计; 1 到输入宽度</source>
        <translation>Width of the crop in source pixels; 1 to the source width</translation>
    </message>
    <message>
        <source>输入裁剪高度 (像素)</source>
        <translation>Source crop height (px)</translation>
    </message>
    <message>
        <source>裁剪区域的高度, 以输入的像素计; 1 到输入高度</source>
        <translation>Height of the crop in source pixels; 1 to the source height</translation>
    </message>
    <message>
        <source>输出文件路径</source>
        <translation>Output file path</translation>
    </message>
    <message>
        <source>转换写入的文件: .bin 为原始字节, .c 为 C 数组</source>
        <translation>The file the conversion writes: .bin for raw bytes, .c for a C array</translation>
    </message>
    <message>
        <source>输出文件: 选择转换写入的文件</source>
        <translation>Output file: choose the file the conversion writes</translation>
    </message>
    <message>
        <source>输出文件: 按当前尺寸和取模规则在右边画面播放输出文件</source>
        <translation>Output file: play the output file back in the right pane with the current size and rule</translation>
    </message>
    <message>
        <source>把帧添加到已有输出文件的末尾, 而不是替换它</source>
        <translation>Append the frames to the end of the existing output file instead of replacing it</translation>
    </message>
    <message>
        <source>选择取模规则: 扫描方式、扫描方向和位序</source>
        <translation>Choose the modulo rule: scan mode, scan direction and bit order</translation>
    </message>
    <message>
        <source>输出取模规则代码</source>
        <translation>Output modulo rule code</translation>
    </message>
    <message>
        <source>取模规则的代码: 像素如何排进字节</source>
        <translation>The modulo rule&apos;s code: how pixels are packed into bytes</translation>
    </message>
    <message>
        <source>输出帧率 (帧/秒)</source>
        <translation>Output frame rate (fps)</translation>
    </message>
    <message>
        <source>输出每秒的帧数; 范围 %1</source>
        <translation>Frames per second of the output; %1</translation>
    </message>
    <message>
        <source>输出宽度 (像素)</source>
        <translation>Output width (px)</translation>
    </message>
    <message>
        <source>输出帧的宽度, 以像素计; 范围 %1</source>
        <translation>Width of the output frames in pixels; %1</translation>
    </message>
    <message>
        <source>输出高度 (像素)</source>
        <translation>Output height (px)</translation>
    </message>
    <message>
        <source>输出帧的高度, 以像素计; 范围 %1</source>
        <translation>Height of the output frames in pixels; %1</translation>
    </message>
    <message>
        <source>输出文件: 黑白互换后写入</source>
        <translation>Output file: swap black and white before writing</translation>
    </message>
    <message>
        <source>把所有转换设置保存到一个设置文件</source>
        <translation>Save every conversion setting to a settings file</translation>
    </message>
    <message>
        <source>从设置文件载入转换设置</source>
        <translation>Load the conversion settings from a settings file</translation>
    </message>
    <message>
        <source>开始转换并写入输出文件 (Ctrl+Return); 暂停时继续转换</source>
        <translation>Start converting and writing the output file (Ctrl+Return); continues a paused run</translation>
    </message>
    <message>
        <source>暂停转换; 暂停后每按一次前进一个输入帧</source>
        <translation>Pause the run; once paused, each press steps one source frame</translation>
    </message>
    <message>
        <source>停止转换、预览或输出文件的播放</source>
        <translation>Stop the conversion, the preview or the output playback</translation>
    </message>
    <message>
        <source>转换进度</source>
        <translation>Conversion progress</translation>
    </message>
    <message>
        <source>已转换的输出帧占时间范围的比例</source>
        <translation>How much of the time range has been converted</translation>
    </message>
    <message>
        <source>算法: 用四向误差扩散二值化</source>
        <translation>Algorithm: binarise with four-direction error diffusion</translation>
    </message>
    <message>
        <source>算法: 用标准误差扩散二值化</source>
        <translation>Algorithm: binarise with standard error diffusion</translation>
    </message>
    <message>
        <source>算法: 用多个阀值的帧二值化</source>
        <translation>Algorithm: binarise with multi-threshold frames</translation>
    </message>
    <message>
        <source>算法: 用一个阀值二值化</source>
        <translation>Algorithm: binarise with one threshold</translation>
    </message>
    <message>
        <source>设置灰阶滑块</source>
        <translation>Settings gray level slider</translation>
    </message>
    <message>
        <source>设置灰阶数值</source>
        <translation>Settings gray level value</translation>
    </message>
    <message>
        <source>设置阀值滑块</source>
        <translation>Settings threshold slider</translation>
    </message>
    <message>
        <source>二值化的阀值; 范围 %1</source>
        <translation>The binarisation threshold; %1</translation>
    </message>
    <message>
        <source>设置阀值数值</source>
        <translation>Settings threshold value</translation>
    </message>
    <message>
        <source>二值化的阀值; 范围 %1; 输入的数值一秒后生效</source>
        <translation>The binarisation threshold; %1; a typed value takes effect after a second</translation>
    </message>
    <message>
        <source>转换时在左边画面显示输入</source>
        <translation>Show the source in the left pane during a conversion</translation>
    </message>
    <message>
        <source>转换时在右边画面显示输出</source>
        <translation>Show the result in the right pane during a conversion</translation>
    </message>
    <message>
        <source>输入浏览: 左边画面只显示每第十帧</source>
        <translation>Source view: show only every tenth frame in the left pane</translation>
    </message>
    <message>
        <source>输出浏览: 右边画面只显示每第十帧</source>
        <translation>Output view: show only every tenth frame in the right pane</translation>
    </message>
    <message>
        <source>输入浏览: 保持比例把输入缩放进左边画面</source>
        <translation>Source view: scale the source into the left pane, keeping its aspect</translation>
    </message>
    <message>
        <source>输入浏览: 保持比例填满左边画面, 裁去多余部分</source>
        <translation>Source view: fill the left pane keeping the aspect, cutting off the rest</translation>
    </message>
    <message>
        <source>输出浏览: 保持比例把输出缩放进右边画面</source>
        <translation>Output view: scale the result into the right pane, keeping its aspect</translation>
    </message>
    <message>
        <source>输出浏览: 保持比例填满右边画面, 裁去多余部分</source>
        <translation>Output view: fill the right pane keeping the aspect, cutting off the rest</translation>
    </message>
    <message>
        <source>输入画面</source>
        <translation>Source picture</translation>
    </message>
    <message>
        <source>输入的画面; 按住左键拖动画出裁剪区域, 按住右键拖动移动它</source>
        <translation>The source; drag with the left button to draw the crop, with the right button to move it</translation>
    </message>
    <message>
        <source>输出画面</source>
        <translation>Output picture</translation>
    </message>
    <message>
        <source>二值化的结果, 如同写入输出文件</source>
        <translation>The binarised result, as it is written to the output file</translation>
    </message>
    <message>
        <source>误差扩散的灰阶; 这个算法的范围 %1</source>
        <translation>The diffusion&apos;s gray level; %1 for this algorithm</translation>
    </message>
    <message>
        <source>误差扩散的灰阶; 这个算法的范围 %1; 输入的数值一秒后生效</source>
        <translation>The diffusion&apos;s gray level; %1 for this algorithm; a typed value takes effect after a second</translation>
    </message>
    <message>
        <source>拉伸</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>透明部分的底色(&amp;B)</source>
        <translation>Transparent &amp;background</translation>
    </message>
    <message>
        <source>白</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黑</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>面板点亮的颜色</source>
        <translation>Lit on the panel</translation>
    </message>
    <message>
        <source>面板不亮的颜色</source>
        <translation>Unlit on the panel</translation>
    </message>
    <message>
        <source>适应 (保持比例, 加边)</source>
        <translation>Fit (keep the aspect, add bars)</translation>
    </message>
    <message>
        <source>填充 (保持比例, 裁剪)</source>
        <translation>Fill (keep the aspect, crop)</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>自动色阶 (拉伸 1%..99%)</source>
        <translation>Auto levels (stretch 1%..99%)</translation>
    </message>
    <message>
        <source>保持带宽 (防闪烁, 0 为关):</source>
        <translation>Hold band (against flicker, 0 off):</translation>
    </message>
    <message>
        <source>亮度:</source>
        <translation>Brightness:</translation>
    </message>
    <message>
        <source>对比度:</source>
        <translation>Contrast:</translation>
    </message>
    <message>
        <source>伽马:</source>
        <translation>Gamma:</translation>
    </message>
    <message>
        <source>输出适应:</source>
        <translation>Output fit:</translation>
    </message>
    <message>
        <source>边框颜色:</source>
        <translation>Bar colour:</translation>
    </message>
    <message>
        <source>二值化算法</source>
        <translation>Binarisation algorithm</translation>
    </message>
    <message>
        <source>把灰度画面变成黑白的算法</source>
        <translation>How the gray picture is turned into black and white</translation>
    </message>
    <message>
        <source>保持带宽 (灰阶)</source>
        <translation>Hold band (gray levels)</translation>
    </message>
    <message>
        <source>像素的值离分界不超过这个带宽时保持上一帧的颜色, 防止静止画面闪烁; 范围 %1, 0 为关; 只用于 Floyd-Steinberg、Atkinson 和 Sierra Lite</source>
        <translation>A pixel within this band of the cut keeps its colour from the frame before, so a still scene does not shimmer; %1, 0 is off; Floyd-Steinberg, Atkinson and Sierra Lite only</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>加到每个灰阶上的亮度; 范围 %1</source>
        <translation>Gray levels added to every pixel; %1</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>以中灰为中心的对比度倍数; 范围 %1</source>
        <translation>Contrast, a factor about mid-gray; %1</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>伽马, 大于 1 时中间调变亮; 范围 %1</source>
        <translation>Gamma, above 1 lightens the mid-tones; %1</translation>
    </message>
    <message>
        <source>把每帧 1% 到 99% 的灰阶拉伸到全范围</source>
        <translation>Stretch each frame&apos;s 1st to 99th percentile of gray to the full range</translation>
    </message>
    <message>
        <source>输出适应</source>
        <translation>Output fit</translation>
    </message>
    <message>
        <source>画面如何放进输出尺寸: 拉伸, 保持比例加边, 或保持比例裁剪</source>
        <translation>How the picture goes into the output size: stretched, fitted with bars, or filled and cropped</translation>
    </message>
    <message>
        <source>边框颜色</source>
        <translation>Bar colour</translation>
    </message>
    <message>
        <source>适应时所加边框的颜色</source>
        <translation>The colour of the bars a fit adds</translation>
    </message>
    <message>
        <source>采用这些设置</source>
        <translation>Use these settings</translation>
    </message>
    <message>
        <source>设置保持不变</source>
        <translation>Keep the settings as they were</translation>
    </message>
    <message>
        <source>字节水平,   水平扫描</source>
        <translation>Byte horiz.,  horiz. scan</translation>
    </message>
    <message>
        <source>一个字节是一行中相邻的 8 个像素; 逐行扫描</source>
        <translation>A byte holds 8 neighbouring pixels of a row; rows are scanned</translation>
    </message>
    <message>
        <source>字节垂直,   垂直扫描</source>
        <translation>Byte vert.,  vert. scan</translation>
    </message>
    <message>
        <source>一个字节是一列中相邻的 8 个像素; 逐列扫描</source>
        <translation>A byte holds 8 neighbouring pixels of a column; columns are scanned</translation>
    </message>
    <message>
        <source>字节垂直,   水平扫描</source>
        <translation>Byte vert.,  horiz. scan</translation>
    </message>
    <message>
        <source>一个字节是一列中相邻的 8 个像素; 逐行扫描</source>
        <translation>A byte holds 8 neighbouring pixels of a column; rows are scanned</translation>
    </message>
    <message>
        <source>字节水平,   垂直扫描</source>
        <translation>Byte horiz.,  vert. scan</translation>
    </message>
    <message>
        <source>一个字节是一行中相邻的 8 个像素; 逐列扫描</source>
        <translation>A byte holds 8 neighbouring pixels of a row; columns are scanned</translation>
    </message>
    <message>
        <source>左上开始,   右下结束</source>
        <translation>Top left to bottom right</translation>
    </message>
    <message>
        <source>从左上角开始扫描, 到右下角结束</source>
        <translation>Scan from the top left corner to the bottom right</translation>
    </message>
    <message>
        <source>右上开始,   左下结束</source>
        <translation>Top right to bottom left</translation>
    </message>
    <message>
        <source>从右上角开始扫描, 到左下角结束</source>
        <translation>Scan from the top right corner to the bottom left</translation>
    </message>
    <message>
        <source>左下开始,   右上结束</source>
        <translation>Bottom left to top right</translation>
    </message>
    <message>
        <source>从左下角开始扫描, 到右上角结束</source>
        <translation>Scan from the bottom left corner to the top right</translation>
    </message>
    <message>
        <source>右下开始,   左上结束</source>
        <translation>Bottom right to top left</translation>
    </message>
    <message>
        <source>从右下角开始扫描, 到左上角结束</source>
        <translation>Scan from the bottom right corner to the top left</translation>
    </message>
    <message>
        <source>低位优先  (LSB First)</source>
        <translation>LSB first</translation>
    </message>
    <message>
        <source>字节的第一个像素在最低位</source>
        <translation>The first pixel of a byte is its lowest bit</translation>
    </message>
    <message>
        <source>高位优先  (MSB First)</source>
        <translation>MSB first</translation>
    </message>
    <message>
        <source>字节的第一个像素在最高位</source>
        <translation>The first pixel of a byte is its highest bit</translation>
    </message>
    <message>
        <source>字节内像素正序排列</source>
        <translation>Pixels in scan order</translation>
    </message>
    <message>
        <source>字节内的像素按扫描顺序排列 (不可更改)</source>
        <translation>The pixels of a byte in scan order (fixed)</translation>
    </message>
    <message>
        <source>字节内像素倒序排列</source>
        <translation>Pixels reversed</translation>
    </message>
    <message>
        <source>字节内的像素按扫描的反序排列 (不可更改)</source>
        <translation>The pixels of a byte in reverse scan order (fixed)</translation>
    </message>
    <message>
        <source>扫描方式</source>
        <translation>Scan mode</translation>
    </message>
    <message>
        <source>扫描方向</source>
        <translation>Scan direction</translation>
    </message>
    <message>
        <source>字节选项</source>
        <translation>Byte options</translation>
    </message>
    <message>
        <source>取模规则</source>
        <translation>Modulo rule</translation>
    </message>
    <message>
        <source>采用这个取模规则</source>
        <translation>Use this modulo rule</translation>
    </message>
    <message>
        <source>取模规则保持不变</source>
        <translation>Keep the modulo rule as it was</translation>
    </message>
    <message>
        <source>面板设置(&amp;P)...</source>
        <translation>&amp;Panel settings...</translation>
    </message>
    <message>
        <source>面板设置</source>
        <translation>Panel settings</translation>
    </message>
    <message>
        <source>预设:</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>(不使用预设)</source>
        <translation>(no preset)</translation>
    </message>
    <message>
        <source>选择预设后按确定, 将设置取模规则、反相和尺寸。</source>
        <translation>Choose a preset and press OK to set the modulo rule, invert and size.</translation>
    </message>
    <message>
        <source>在每帧左上角加 Glyphex 标记</source>
        <translation>Put the Glyphex mark in the top left corner of every frame</translation>
    </message>
    <message>
        <source>面板预设</source>
        <translation>Panel preset</translation>
    </message>
    <message>
        <source>面板控制器的预设: 它的取模规则、反相和尺寸</source>
        <translation>A panel controller&apos;s preset: its modulo rule, invert and size</translation>
    </message>
    <message>
        <source>在每帧左上角画上 Glyphex 标记</source>
        <translation>Draw the Glyphex mark in the top left corner of every frame</translation>
    </message>
    <message>
        <source>采用预设和标记的选择</source>
        <translation>Use the chosen preset and mark</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法读取输出文件, 或其中没有 C 字节数组。</source>
        <translation>The output file cannot be read, or holds no C byte array.</translation>
    </message>
    <message>
        <source>输出文件与当前尺寸和取模规则不符: %1 字节不是 %2x%3 帧 (每帧 %4 字节, %5) 的整数倍。</source>
        <translation>The output file does not match the current size and rule: %1 bytes are not a whole number of %2x%3 frames (%4 bytes a frame, %5).</translation>
    </message>
    <message>
        <source>关于 Glyphex(&amp;A)...</source>
        <translation>&amp;About Glyphex...</translation>
    </message>
    <message>
        <source>关于 Glyphex</source>
        <translation>About Glyphex</translation>
    </message>
    <message>
        <source>算法与画面(&amp;L)...</source>
        <translation>Algorithm and &amp;looks...</translation>
    </message>
    <message>
        <source>算法与画面</source>
        <translation>Algorithm and looks</translation>
    </message>
    <message>
        <source>请输入一个正整数。</source>
        <translation>Please enter a whole number.</translation>
    </message>
    <message>
        <source>请输入一个数字。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>打开文件错误！</source>
        <translation>The file could not be opened!</translation>
    </message>
    <message>
        <source>请先打开一个视频文件</source>
        <translation>Please open a video file first</translation>
    </message>
    <message>
        <source>请选择源视频文件！</source>
        <translation>Please choose a source file!</translation>
    </message>
    <message>
        <source>源视频文件错误！</source>
        <translation>The source file cannot be read!</translation>
    </message>
    <message>
        <source>请选择目标文件！</source>
        <translation>Please choose an output file!</translation>
    </message>
    <message>
        <source>帧速和帧率必须大于零。</source>
        <translation>The source rate and the output rate must be above zero.</translation>
    </message>
    <message>
        <source>无法打开目标文件！</source>
        <translation>The output file cannot be opened!</translation>
    </message>
    <message>
        <source>写入目标文件失败！</source>
        <translation>Writing the output file failed!</translation>
    </message>
    <message>
        <source>源文件在第 %1 帧结束（文件头标明 %2 帧），已写入 %3 帧</source>
        <translation>The source ended at frame %1 (its header promised %2 frames); %3 frames written</translation>
    </message>
    <message>
        <source>预览中...</source>
        <translation>Previewing...</translation>
    </message>
    <message>
        <source>转换中...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>所有支持的视频和图片</source>
        <translation>All supported videos and pictures</translation>
    </message>
    <message>
        <source>视频文件(*.avi)|*.avi;|VFW支援的视频文件(*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv)|*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv|图像文件(*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif|所有文件(*.*)|*.*||</source>
        <translation>Video files (*.avi)|*.avi;|Video files VFW reads (*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv)|*.avi;*.mkv;*.rmvb;*.mpg;*.flv;*.wmv|Pictures (*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif|All files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>二进制文件(*.bin)|*.bin|C文件(*.c)|*.c||</source>
        <translation>Binary files (*.bin)|*.bin|C files (*.c)|*.c||</translation>
    </message>
    <message>
        <source>设置文件 (*.ini);;所有文件 (*)</source>
        <translation>Settings files (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>无法写入设置文件</source>
        <translation>The settings file cannot be written</translation>
    </message>
    <message>
        <source>无法读取设置文件</source>
        <translation>The settings file cannot be read</translation>
    </message>
    <message>
        <source>这不是 Glyphex 的设置文件，设置未改变</source>
        <translation>This is not a Glyphex settings file; the settings are unchanged</translation>
    </message>
    <message>
        <source>这个设置文件来自更新的版本 (%1)，本程序只能读取版本 %2，设置未改变</source>
        <translation>This settings file is from a newer version (%1); this program reads version %2 only; the settings are unchanged</translation>
    </message>
    <message>
        <source>设置文件第 %1 行无法读取，设置未改变</source>
        <translation>Line %1 of the settings file cannot be read; the settings are unchanged</translation>
    </message>
    <message>
        <source>上次保存的设置 %1 未能载入，窗口以默认设置启动：%2</source>
        <translation>The settings kept from last time (%1) could not be loaded; the window starts with its defaults: %2</translation>
    </message>
    <message>
        <source>设置文件指定的目标文件 %1 位于设置文件所在的文件夹之外，并且已经存在：设置文件只能在那里新建文件。已保留当前的目标文件，其余设置已载入。</source>
        <translation>The settings file names the output %1, which lies outside the settings file&apos;s folder and is there already: a settings file may only make new files there. The current output is kept; the other settings are loaded.</translation>
    </message>
    <message>
        <source>转换进行中，请先停止再载入设置</source>
        <translation>A conversion is running; stop it before loading settings</translation>
    </message>
    <message>
        <source>关闭这个窗口</source>
        <translation>Close this box</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>输出画面的像素网格(&amp;G)</source>
        <translation>Pixel &amp;grid in the result pane</translation>
    </message>
    <message>
        <source>空闲时按画面分辨率二值化 (不是面板的像素)(&amp;P)</source>
        <translation>Idle result at the &amp;pane&apos;s resolution (not the panel&apos;s pixels)</translation>
    </message>
    <message>
        <source>, %1 x %2, 放大 %3 倍</source>
        <translation>, %1 x %2, zoom ×%3</translation>
    </message>
    <message>
        <source>按画面分辨率二值化, 不是面板的像素</source>
        <translation>binarised at the pane&apos;s resolution, not the panel&apos;s pixels</translation>
    </message>
    <message>
        <source>输出画面所用的输入帧</source>
        <translation>Source frame of the result pane</translation>
    </message>
    <message>
        <source>没有转换时, 输出画面由输入的这一帧做成; 在时间范围内按时间选择</source>
        <translation>While nothing runs, the result pane is made from this frame of the source, chosen by its time within the range</translation>
    </message>
    <message>
        <source>转换时显示输入</source>
        <translation>Show the source while converting</translation>
    </message>
    <message>
        <source>转换时显示输出</source>
        <translation>Show the result while converting</translation>
    </message>
    <message>
        <source>输入浏览: 只显示每第十帧</source>
        <translation>Source view: every tenth frame only</translation>
    </message>
    <message>
        <source>输出浏览: 只显示每第十帧</source>
        <translation>Result view: every tenth frame only</translation>
    </message>
    <message>
        <source>输入浏览: 自动适应画面</source>
        <translation>Source view: fit the pane</translation>
    </message>
    <message>
        <source>输入浏览: 填满画面</source>
        <translation>Source view: fill the pane</translation>
    </message>
    <message>
        <source>输出浏览: 自动适应画面</source>
        <translation>Result view: fit the pane</translation>
    </message>
    <message>
        <source>输出浏览: 填满画面</source>
        <translation>Result view: fill the pane</translation>
    </message>
    <message>
        <source>误差扩散的灰阶</source>
        <translation>Gray level of the diffusion</translation>
    </message>
    <message>
        <source>二值化的阀值</source>
        <translation>Threshold of the binarisation</translation>
    </message>
    <message>
        <source>如面板所示 (1 = 暗)</source>
        <translation>as the panel shows it (1 = dark)</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>面板(&amp;P)</source>
        <translation>&amp;Panel</translation>
    </message>
    <message>
        <source>画面(&amp;I)</source>
        <translation>P&amp;icture</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>打开输入文件(&amp;O)...</source>
        <translation>&amp;Open source...</translation>
    </message>
    <message>
        <source>选择输出文件(&amp;T)...</source>
        <translation>Choose ou&amp;tput...</translation>
    </message>
    <message>
        <source>载入设置(&amp;L)...</source>
        <translation>&amp;Load settings...</translation>
    </message>
    <message>
        <source>保存设置(&amp;S)...</source>
        <translation>&amp;Save settings...</translation>
    </message>
    <message>
        <source>最近的输入文件(&amp;R)</source>
        <translation>&amp;Recent sources</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>预设(&amp;R)</source>
        <translation>P&amp;resets</translation>
    </message>
    <message>
        <source>C 数组选项(&amp;C)...</source>
        <translation>&amp;C array options...</translation>
    </message>
    <message>
        <source>在每帧加 Glyphex 标记(&amp;M)</source>
        <translation>Glyphex &amp;mark on every frame</translation>
    </message>
    <message>
        <source>面板点亮 1 位 (OLED)(&amp;O)</source>
        <translation>The panel lights a 1 bit (&amp;OLED)</translation>
    </message>
    <message>
        <source>算法(&amp;A)</source>
        <translation>&amp;Algorithm</translation>
    </message>
    <message>
        <source>适应输出尺寸(&amp;F)</source>
        <translation>&amp;Fit to the output size</translation>
    </message>
    <message>
        <source>完整放入 (加边)</source>
        <translation>Whole, with bars</translation>
    </message>
    <message>
        <source>填满 (裁去多余)</source>
        <translation>Fill, cutting the rest</translation>
    </message>
    <message>
        <source>反相(&amp;V)</source>
        <translation>In&amp;vert</translation>
    </message>
    <message>
        <source>取模规则说明(&amp;R)...</source>
        <translation>The &amp;rule code...</translation>
    </message>
    <message>
        <source>键盘快捷键(&amp;K)...</source>
        <translation>&amp;Keyboard shortcuts...</translation>
    </message>
    <message>
        <source>Ctrl+Return: 开始 (或继续) 转换
Return: 确认当前输入框; 在输入文件框中打开输入的文件
Ctrl+O: 打开输入文件
Ctrl+S: 保存设置
Ctrl+L: 载入设置
Ctrl+Q: 退出
F1: 关于 Glyphex
Esc: 停止转换或输出文件的播放</source>
        <translation>Ctrl+Return: start (or continue) the conversion
Return: take the field's value; in the source field, open the file typed
Ctrl+O: open a source
Ctrl+S: save the settings
Ctrl+L: load settings
Ctrl+Q: quit
F1: about Glyphex
Esc: stop the run or the output&apos;s playback</translation>
    </message>
    <message>
        <source>C 数组 (.c / .h 输出)</source>
        <translation>C array (.c / .h output)</translation>
    </message>
    <message>
        <source>数组名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>C 数组的名字; 空着时 .c 写 LCDData, .h 用文件名</source>
        <translation>The C array's name; left empty, a .c writes LCDData and a .h takes its file's name</translation>
    </message>
    <message>
        <source>C 数组名</source>
        <translation>C array name</translation>
    </message>
    <message>
        <source>C 数组排列</source>
        <translation>C array layout</translation>
    </message>
    <message>
        <source>排列:</source>
        <translation>Layout:</translation>
    </message>
    <message>
        <source>一个数组 (所有字节)</source>
        <translation>One array of every byte</translation>
    </message>
    <message>
        <source>每帧一行 (NAME[帧][字节])</source>
        <translation>A row a frame (NAME[frame][byte])</translation>
    </message>
    <message>
        <source>有名字的数组: 所有字节一个数组, 或每帧一行</source>
        <translation>A named array: one array of every byte, or a row a frame</translation>
    </message>
    <message>
        <source>放进 AVR 闪存 (PROGMEM)</source>
        <translation>In AVR flash (PROGMEM)</translation>
    </message>
    <message>
        <source>有名字的数组放进 AVR 的闪存; 其他编译器照样编译</source>
        <translation>Puts the named array in AVR flash; other compilers still take it</translation>
    </message>
    <message>
        <source>取模规则说明</source>
        <translation>The rule code</translation>
    </message>
    <message>
        <source>取模规则代码有四段, 如 MHBH-LURD-L-N:
第一段, 扫描方式: MHBH 字节沿行排, 一行接一行; MVBV 字节沿列排, 一列接一列; MHBV 每 8 行为一带, 字节是带里的一列 (页模式, 如 SSD1306); MVBH 每 8 列为一带, 字节是带里的一行。
第二段, 扫描方向 (起点角和走向): LURD 从左上开始, RULD 从右上, LDRU 从左下, RDLU 从右下。
第三段, 位序: L 先取的像素放在最低位 (bit 0), M 放在最高位 (bit 7)。
第四段, 像素顺序: N 正常, 只出现在代码里。
写入的 1 位是暗像素; 点亮 1 位的面板 (OLED) 需要勾选“反相”。
下图是当前规则 %1 下 16x16 帧的前几个字节: 同一深浅的格子是同一个字节, 格中数字是位号 (7 为最高位), 字节号写在它的第一个像素上。</source>
        <translation>A rule code has four parts, as in MHBH-LURD-L-N:
First, the scan: MHBH bytes along the rows, row after row; MVBV bytes down the columns, column after column; MHBV bands of 8 rows, a byte a column of the band (page memory, as the SSD1306's); MVBH bands of 8 columns, a byte a row of the band.
Second, the direction (the corner it starts from): LURD from the top left, RULD the top right, LDRU the bottom left, RDLU the bottom right.
Third, the bit order: L puts the first pixel in the lowest bit (bit 0), M in the highest (bit 7).
Fourth, the pixel order: N, normal; it shows only in the code.
A 1 bit written is a dark pixel; a panel that lights its 1 bits (an OLED) wants “Inv.” ticked.
Below, the first bytes of a 16x16 frame under the current rule %1: cells of one shade are one byte, the number in a cell its bit (7 the highest), the byte's number on its first pixel.</translation>
    </message>
    <message>
        <source>更多菜单</source>
        <translation>More menus</translation>
    </message>
    <message>
        <source>如面板所示 (1 = 亮)</source>
        <translation>as the panel shows it (1 = lit)</translation>
    </message>
    <message>
        <source>“%1”已经存在。要替换它吗？</source>
        <translation>“%1” already exists. Replace it?</translation>
    </message>
    <message>
        <source>“%1”已经存在，且已勾选“添加”：新的帧将添加到它的末尾。要添加吗？</source>
        <translation>“%1” already exists and “Add” is ticked: the new frames go on at its end. Add them?</translation>
    </message>
    <message>
        <source>替换(&amp;R)</source>
        <translation>&amp;Replace</translation>
    </message>
    <message>
        <source>添加(&amp;A)</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>完成：</source>
        <translation>Done: </translation>
    </message>
    <message>
        <source>已停止：</source>
        <translation>Stopped: </translation>
    </message>
    <message>
        <source>失败：</source>
        <translation>Failed: </translation>
    </message>
    <message>
        <source>%1 帧，%2 字节，写入 %3</source>
        <translation>%1 frames, %2 bytes written to %3</translation>
    </message>
    <message>
        <source>%1 帧，写入 %2</source>
        <translation>%1 frames written to %2</translation>
    </message>
    <message>
        <source>%1 帧，%2 个文件：%3 … %4</source>
        <translation>%1 frames in %2 files: %3 … %4</translation>
    </message>
    <message>
        <source>没有写入任何帧，%1 保持不变</source>
        <translation>no frame written; %1 is as it was</translation>
    </message>
    <message>
        <source>预览结束</source>
        <translation>Preview ended</translation>
    </message>
    <message>
        <source>预览已停止</source>
        <translation>Preview stopped</translation>
    </message>
    <message>
        <source>运行中的状态行, 从左到右:
每秒处理的输出帧数 (FPS)
读取的输入帧 / 取用的输入帧 - 因帧率丢弃的帧 + 因帧率重复的帧 / 二值化的输出帧 / 写入的输出帧 / 时间范围内的输出帧
当前位置 / 结束位置 (秒, 按输出帧率)
已用时间 (分:秒)</source>
        <translation>The status line during a run, from the left:
output frames handled a second (FPS)
source frames read / input frames taken - dropped by the rate + repeated by the rate / output frames binarised / output frames written / output frames in the time range
position / end (seconds at the output rate)
time taken (min:s)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1：已停止</source>
        <translation>%1: stopped</translation>
    </message>
    <message>
        <source>%1：等待读取方时已停止</source>
        <translation>%1: stopped while waiting for a reader</translation>
    </message>
    <message>
        <source>%1：等待另一次运行的文件锁时已停止</source>
        <translation>%1: stopped while waiting for another run&apos;s lock</translation>
    </message>
    <message>
        <source>%1：已经存在，而本次运行只能新建文件</source>
        <translation>%1: is there already, and this run may only make new files</translation>
    </message>
    <message>
        <source>%1：是符号链接的循环</source>
        <translation>%1: is a loop of symbolic links</translation>
    </message>
    <message>
        <source>%1：是一个文件夹</source>
        <translation>%1: is a folder</translation>
    </message>
    <message>
        <source>%1：目标文件不可写</source>
        <translation>%1: the output is not writable</translation>
    </message>
    <message>
        <source>%1：未打开</source>
        <translation>%1: not open</translation>
    </message>
    <message>
        <source>%1：读取方提前关闭了输出</source>
        <translation>%1: the reader closed the output early</translation>
    </message>
    <message>
        <source>%1：无法改写</source>
        <translation>%1: cannot be written over</translation>
    </message>
    <message>
        <source>%1：没有可放置的内容</source>
        <translation>%1: nothing to land</translation>
    </message>
    <message>
        <source>%1：无法写入</source>
        <translation>%1: cannot be written</translation>
    </message>
    <message>
        <source>无法复制 %1 以便添加：%2</source>
        <translation>cannot copy %1 for appending: %2</translation>
    </message>
    <message>
        <source>无法为压缩流建立临时文件：%1</source>
        <translation>cannot make a temporary file for the stream: %1</translation>
    </message>
    <message>
        <source>无法写入压缩流的临时文件：%1</source>
        <translation>cannot write the stream&apos;s temporary file: %1</translation>
    </message>
    <message>
        <source>无法读回压缩流的临时文件：%1</source>
        <translation>cannot read the stream&apos;s temporary file back: %1</translation>
    </message>
    <message>
        <source>%1：这些帧将占 %2 字节，超过允许的 %3</source>
        <translation>%1: the frames would take %2 bytes, more than the %3 allowed</translation>
    </message>
    <message>
        <source>%1：压缩流将占 %2 字节，超过允许的 %3</source>
        <translation>%1: the stream would take %2 bytes, more than the %3 allowed</translation>
    </message>
    <message>
        <source>%1：压缩流不能添加到已有文件</source>
        <translation>%1: a compressed stream cannot be appended to</translation>
    </message>
    <message>
        <source>压缩流的帧最多 %1 字节，而不是 %2</source>
        <translation>a compressed stream holds frames of at most %1 bytes, not %2</translation>
    </message>
    <message>
        <source>%1：压缩流最多容纳 %2 帧</source>
        <translation>%1: a compressed stream holds at most %2 frames</translation>
    </message>
    <message>
        <source>%1：压缩流最多 4 GB</source>
        <translation>%1: a compressed stream holds at most 4 GB</translation>
    </message>
    <message>
        <source>一帧的尺寸与输出不符，或没有打包它的规则</source>
        <translation>a frame not of the output&apos;s size, or no rule to pack it by</translation>
    </message>
    <message>
        <source>无法写入%1 %2：它是本次运行读取的%3 %4</source>
        <translation>cannot write %1 %2: it is %3 %4, which the run reads</translation>
    </message>
    <message>
        <source>无法写入%1 %2：它是%3 %4</source>
        <translation>cannot write %1 %2: it is %3 %4</translation>
    </message>
    <message>
        <source>无法写入%1 %2：已有同名文件，且不是 Glyphex 写的</source>
        <translation>cannot write %1 %2: a file of that name is there that Glyphex did not write</translation>
    </message>
    <message>
        <source>无法写入%1 %2：它是符号链接的循环</source>
        <translation>cannot write %1 %2: it is a loop of symbolic links</translation>
    </message>
    <message>
        <source>不是本版本能读取的压缩流</source>
        <translation>not a frame stream this version reads</translation>
    </message>
    <message>
        <source>声明了 %1 帧，每帧 %2 字节，共 %3 字节，超过允许的 %4</source>
        <translation>declares %1 frames of %2 bytes, %3 bytes, more than the %4 allowed</translation>
    </message>
    <message>
        <source>在第 %1 帧（共 %2 帧）处截断</source>
        <translation>truncated at frame %1 of %2</translation>
    </message>
    <message>
        <source>在第 %1 帧（共 %2 帧）处损坏</source>
        <translation>corrupt at frame %1 of %2</translation>
    </message>
    <message>
        <source>帧不再被接收</source>
        <translation>the frames were no longer taken</translation>
    </message>
    <message>
        <source>%1 为 %2 x %3 像素（%4 百万像素），超过 %5 百万像素的上限</source>
        <translation>%1 is %2 x %3 pixels (%4 megapixels), over the limit of %5 megapixels</translation>
    </message>
    <message>
        <source>无法读取 %1</source>
        <translation>cannot read %1</translation>
    </message>
    <message>
        <source>%1 不是普通文件</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>%1 大于 %2 MB</source>
        <translation>%1 is larger than %2 MB</translation>
    </message>
    <message>
        <source>%1 中没有字节值的 C 数组</source>
        <translation>%1 holds no C array of byte values</translation>
    </message>
    <message>
        <source>%1 中没有名为 %2 的数组</source>
        <translation>%1 holds no array named %2</translation>
    </message>
    <message>
        <source>源文件</source>
        <translation>the source</translation>
    </message>
    <message>
        <source>源序列中的一张图片</source>
        <translation>a picture of the source</translation>
    </message>
    <message>
        <source>标准输入</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>设置文件</source>
        <translation>the settings file</translation>
    </message>
    <message>
        <source>数据文件</source>
        <translation>the data file</translation>
    </message>
    <message>
        <source>目标文件</source>
        <translation>the output</translation>
    </message>
    <message>
        <source>目标文件的一张编号图片</source>
        <translation>a numbered picture of the output</translation>
    </message>
    <message>
        <source>播放器的压缩流</source>
        <translation>the player&apos;s stream</translation>
    </message>
    <message>
        <source>解码器</source>
        <translation>the decoder</translation>
    </message>
    <message>
        <source>播放器的程序</source>
        <translation>the player&apos;s sketch</translation>
    </message>
    <message>
        <source>压缩帧流与播放程序</source>
        <translation>Compressed stream and player</translation>
    </message>
    <message>
        <source>帧流大小:</source>
        <translation>Stream size:</translation>
    </message>
    <message>
        <source>压缩帧流的大小</source>
        <translation>Compressed stream size</translation>
    </message>
    <message>
        <source>这些设置写出的压缩帧流的大小, 和播放程序的板子的闪存留给它的字节</source>
        <translation>The size of the compressed stream these settings write, and the bytes the flash of the player&apos;s board leaves it</translation>
    </message>
    <message>
        <source>%1 / %2 字节 (%3, %4 播放程序)</source>
        <translation>%1 of %2 bytes (%3, %4 player)</translation>
    </message>
    <message>
        <source>%1 / %2 字节 (%3, %4 播放程序): 超出 %5 字节, 放不下</source>
        <translation>%1 of %2 bytes (%3, %4 player): %5 over, it does not fit</translation>
    </message>
    <message>
        <source>%1 字节 (没有 Arduino 播放程序, 不与板子的闪存比较)</source>
        <translation>%1 bytes (no Arduino player: not held to a board&apos;s flash)</translation>
    </message>
    <message>
        <source>无法测量: %1</source>
        <translation>Cannot measure: %1</translation>
    </message>
    <message>
        <source>选择源后才能测量</source>
        <translation>Choose a source to measure the stream</translation>
    </message>
</context>
<context>
    <name>GlyphexLooks</name>
    <message>
        <source>四向误差扩散</source>
        <translation>Four-direction error diffusion</translation>
    </message>
    <message>
        <source>标准误差扩散</source>
        <translation>Standard error diffusion</translation>
    </message>
    <message>
        <source>多阀值帧</source>
        <translation>Multi-threshold frames</translation>
    </message>
    <message>
        <source>阀值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>有序抖动 2×2</source>
        <translation>Ordered dither 2×2</translation>
    </message>
    <message>
        <source>有序抖动 4×4</source>
        <translation>Ordered dither 4×4</translation>
    </message>
    <message>
        <source>有序抖动 8×8</source>
        <translation>Ordered dither 8×8</translation>
    </message>
    <message>
        <source>Floyd-Steinberg 误差扩散</source>
        <translation>Floyd-Steinberg</translation>
    </message>
    <message>
        <source>Atkinson 误差扩散</source>
        <translation>Atkinson</translation>
    </message>
    <message>
        <source>Sierra Lite 误差扩散</source>
        <translation>Sierra Lite</translation>
    </message>
</context>
</TS>
